#pragma once
// The line grid and the file list of page "Линии" as models over the line set.
#include <QAbstractTableModel>

#include "app/session.h"
#include "ui/qt_asker.h"

namespace ui {

class LineListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        No,
        From,
        To,
        LineNo,
        Voltage,
        Spans,
        Bus1,
        Bus2,
        Sw1,
        Sw2,
        Disc1,
        Disc2,
        Trap1,
        Trap2,
        Tt1,
        Tt2,
        Bar1,
        Bar2,
        Cable,
        Count
    };
    explicit LineListModel(app::Session& app, QObject* parent = nullptr) : QAbstractTableModel(parent), app_(app) {}
    int rowCount(const QModelIndex& = {}) const override { return app_.set.LineCount; }
    int columnCount(const QModelIndex& = {}) const override { return Count; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // After lines were added, removed or reloaded.
    void reset();
    void refreshRow(int line);

signals:
    void parseError(const QString& message);

private:
    app::Session& app_;
};

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FileListModel(app::Session& app, QObject* parent = nullptr) : QAbstractTableModel(parent), app_(app) {}
    int rowCount(const QModelIndex& = {}) const override { return int(app_.fileList.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    app::Session& app_;
};

// "%g"-like text of a float with up to 15 significant digits and no trailing zeros.
QString generalFloat(double x);

}  // namespace ui
