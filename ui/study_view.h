#pragma once
// The table of a study ("111.txt") on page "Исходные данные": a monospace view over the
// file's own bytes, one row per line, converted only when a row is drawn. A series of a
// million rows (60 MB) shows at once and scrolls without delay, which a text document of
// that size would not.
#include <QAbstractListModel>
#include <QListView>
#include <string>
#include <vector>

namespace ui {

class StudyTextModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // CP1251 text with CR LF (or LF) line ends.
    void setBytes(std::string bytes);
    const std::string& bytes() const { return bytes_; }
    QString line(int i) const;

private:
    std::string bytes_;
    std::vector<std::size_t> starts_;  // where each line begins; one more for the end
};

class StudyView : public QListView {
    Q_OBJECT
public:
    explicit StudyView(QWidget* parent = nullptr);
    void setBytes(std::string bytes) { model_->setBytes(std::move(bytes)); }
    // The table as its file holds it (what is printed).
    const std::string& bytes() const { return model_->bytes(); }
    int lineCount() const { return model_->rowCount(); }
    QString line(int i) const { return model_->line(i); }
    // The selected lines, or all of them when none is selected, as text.
    QString selectedText() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    StudyTextModel* model_;
};

}  // namespace ui
