#pragma once
// The session's change notification as a Qt signal: pages and windows connect to it and
// show again what changed, so none of them calls another to refresh.
#include <QObject>

#include "app/session.h"

namespace ui {

class SessionEvents : public QObject {
    Q_OBJECT
public:
    SessionEvents(app::Session& session, QObject* parent = nullptr) : QObject(parent), session_(session) {
        id_ = session_.subscribe([this](const app::Change& c) { emit changed(c); });
    }
    ~SessionEvents() override { session_.unsubscribe(id_); }

signals:
    void changed(const app::Change& change);

private:
    app::Session& session_;
    int id_ = 0;
};

}  // namespace ui
