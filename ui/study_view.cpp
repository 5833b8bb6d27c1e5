/*
 * Keeps a study file's bytes untouched, with an index of where each line starts, and decodes a
 * line from CP1251 only when the view asks for that row. setBytes rebuilds the index inside a
 * model reset, and rowCount, line and data all read that index. StudyView shows the model as a
 * list with uniform rows and follows the report font. On the copy key it puts the selected lines,
 * or every line, on the clipboard.
 */
#include "ui/study_view.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <algorithm>
#include <cstring>

#include "model/text.h"
#include "ui/qt_asker.h"
#include "ui/report_view.h"

namespace ui {

int StudyTextModel::rowCount(const QModelIndex& parent) const {
    // starts_ holds one entry more than there are lines, so rows are size - 1; an empty file
    // leaves it empty and gives zero rows. A valid parent means a child, and a flat list has none.
    return parent.isValid() || starts_.empty() ? 0 : int(starts_.size() - 1);
}

QString StudyTextModel::line(int i) const {
    if (i < 0 || i >= rowCount()) return {};
    const std::size_t b = starts_[std::size_t(i)];
    std::size_t e = starts_[std::size_t(i) + 1];
    while (e > b && (bytes_[e - 1] == '\n' || bytes_[e - 1] == '\r')) --e;
    return qs(model::cp1251ToUtf8(std::string_view(bytes_).substr(b, e - b)));
}

QVariant StudyTextModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return line(index.row());
}

void StudyTextModel::setBytes(std::string bytes) {
    beginResetModel();
    bytes_ = std::move(bytes);
    starts_.clear();
    std::size_t at = 0;
    // For "a\nb" this pushes 0 and 2, then the closing 3, giving two rows; a last line without LF
    // still counts, and a trailing LF adds no empty row.
    while (at < bytes_.size()) {
        starts_.push_back(at);
        const void* nl = std::memchr(bytes_.data() + at, '\n', bytes_.size() - at);
        at = nl ? std::size_t(static_cast<const char*>(nl) - bytes_.data()) + 1 : bytes_.size();
    }
    // The closing entry is added only when there is a line, so rowCount's empty check stays valid.
    if (!starts_.empty()) starts_.push_back(bytes_.size());
    endResetModel();
}

StudyView::StudyView(QWidget* parent) : QListView(parent), model_(new StudyTextModel(this)) {
    setModel(model_);
    setFont(reportFont());
    connect(&ReportFontNotifier::instance(), &ReportFontNotifier::changed, this,
            [this](const QFont& f) { setFont(f); });
    // Every row is as high as the first: the view never measures a million rows.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QString StudyView::selectedText() const {
    QModelIndexList rows = selectionModel()->selectedIndexes();
    // Sorting by row copies lines in file order rather than in the order they were selected.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    if (rows.isEmpty())
        for (int i = 0; i < lineCount(); ++i) lines << line(i);
    else
        for (const auto& r : rows) lines << line(r.row());
    return lines.join('\n');
}

void StudyView::keyPressEvent(QKeyEvent* e) {
    // Only Copy is handled here; every other key keeps the list's own navigation and selection.
    if (e->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(selectedText());
        return;
    }
    QListView::keyPressEvent(e);
}

}  // namespace ui
