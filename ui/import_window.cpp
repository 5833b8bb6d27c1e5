/*
 * Runs the Excel import dialog: the user picks a workbook, the rows read appear in a read-only
 * preview grid, the user chooses where the spans go, and then confirms. ImportWindow keeps the
 * current reading in reading_ and passes its preview rows to ImportPreviewModel. TurnedHeaderView
 * draws that model's headings and column numbers. The steps must come in order: readWorkbook fills
 * reading_ and enables "Добавить линию", addLine shows the settings, and confirm hands
 * reading_.records to the application layer. cancelImport or a successful confirm empties reading_
 * again. Reading and loading are given the window's ThreadWorker while content_ is disabled.
 */
#include "ui/import_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <charconv>

#include "app/excel_import.h"
#include "app/import_load.h"
#include "model/records.h"
#include "ui/thread_worker.h"

namespace ui {

namespace {

// A cell that reads as a number is right-aligned, as a spreadsheet shows it.
bool looksNumeric(const std::string& s) {
    // Empty text is never numeric. Any digit makes the text numeric as long as every other
    // character is one of . , - + E e. So "-1,5e3" is right-aligned, while "12a" fails at its
    // letter and a lone "-" fails because no digit was seen.
    if (s.empty()) return false;
    bool digit = false;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.' && c != ',' && c != '-' && c != '+' && c != 'E' && c != 'e')
            return false;
    }
    return digit;
}

// A number as a spreadsheet shows it: at most 15 significant digits, so the double stored
// for 9.3 does not show as 9.299999999999999.
std::string shownNumber(const std::string& s) {
    // Text of 15 characters or fewer cannot hold more than 15 digits, so it is returned untouched;
    // only longer text is parsed and printed again.
    if (s.size() <= 15) return s;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars must use up the whole text. Anything that is not wholly one number is shown as it
    // was read, such as a decimal comma or text with a unit after the digits.
    if (ec != std::errc() || end != s.data() + s.size()) return s;
    char buf[32];
    // Prints in general format with 15 significant digits. For example "0.30000000000000004" (19
    // characters) parses and prints as "0.3", because the trailing zeros of 0.300000000000000 are
    // dropped.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    // If printing fails, the original text is shown rather than nothing.
    return r.ec == std::errc() ? std::string(buf, r.ptr) : s;
}

}  // namespace

// --- preview ----------------------------------------------------------------------------

ImportPreviewModel::ImportPreviewModel(excel::ImportKind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind) {}

// Swaps in all rows inside one model reset, so the view asks again for its row count and its
// header numbers.
void ImportPreviewModel::setRows(std::vector<excel::PreviewRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Never fewer than one row. With rows_ empty, the view shows one blank line; data() and
    // headerData() return nothing for it.
    return std::max(1, int(rows_.size()));
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : excel::columnCount(kind_);
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    // A row past rows_ is the blank placeholder row.
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const excel::PreviewRow& r = rows_[std::size_t(index.row())];
    const std::size_t c = std::size_t(index.column());
    const std::string empty;
    // A row with fewer cells than the kind has columns shows blanks in its last columns instead of
    // indexing past cells.
    const std::string& text = c < r.cells.size() ? r.cells[c] : empty;
    switch (role) {
        case Qt::DisplayRole:
            // Only the displayed text is trimmed to 15 digits; alignment below is judged on the
            // raw text.
            return qs(shownNumber(text));
        case Qt::TextAlignmentRole:
            // Numbers go right and other text goes left, all centred vertically. An empty cell is
            // not numeric, so it aligns left.
            return QVariant::fromValue(Qt::AlignVCenter | (looksNumeric(text) ? Qt::AlignRight : Qt::AlignLeft));
        case Qt::ForegroundRole:
            if (r.skipped) return QColor(Qt::gray);
            return {};
        case Qt::FontRole:
            // Title rows are bold; their tooltip below says what they hold.
            if (r.title) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ToolTipRole:
            if (r.skipped) return QStringLiteral("Нет даты замера: строка пропущена");
            if (r.title) return QStringLiteral("Начало и конец линии");
            return {};
        default:
            return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal) {
        if (section < 0 || section >= excel::columnCount(kind_)) return {};
        // Sections count from 0 but headings and numbers count from 1: section 0 asks
        // heading(kind_, 1) and shows the number 1.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return qs(excel::heading(kind_, section + 1));
        // NumberRole is what TurnedHeaderView reads for the number under each heading.
        if (role == NumberRole) return section + 1;
        return {};
    }
    // The workbook's own row numbers, so a message's "Ячейка row-column" is easy to find.
    if (role == Qt::DisplayRole && section >= 0 && section < int(rows_.size()))
        return rows_[std::size_t(section)].sheetRow;
    // The placeholder row of an empty preview gets no number, and neither does any other role.
    return {};
}

TurnedHeaderView::TurnedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // Clicking a heading does nothing.
    setSectionsClickable(false);
    setMinimumSectionSize(kMinColumnWidth);
}

// Every section asks for the same size whatever its heading: the width floor and the full 300 + 20
// = 320 pixel height. Resizing to contents can still widen a column to fit its cells.
QSize TurnedHeaderView::sectionSizeFromContents(int) const { return {kMinColumnWidth, kHeadingHeight + kNumberHeight}; }

// Draws the style's plain section first. Then, clipped to the section, it draws a divider
// kHeadingHeight below the top, the number centred under the divider, and the heading turned to
// read upwards above it.
void TurnedHeaderView::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid() || !model()) return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    // CE_HeaderSection draws only the section's frame, not its label, so the two texts below are
    // the only text in it.
    style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);

    const QString heading = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    const QString number = model()->headerData(logicalIndex, Qt::Horizontal, ImportPreviewModel::NumberRole).toString();
    // save/restore keeps the clip, pen, translation and rotation from carrying over to the next
    // section painted with the same painter.
    p->save();
    p->setClipRect(rect);
    p->setPen(palette().color(QPalette::Mid));
    const int split = rect.top() + kHeadingHeight;
    p->drawLine(rect.left(), split, rect.right(), split);
    p->setPen(palette().color(QPalette::ButtonText));
    // The number box runs from the divider to rect.bottom() inclusive. Its height is rect.height()
    // − 300, which is 20 under the fixed header height.
    p->drawText(QRect(rect.left(), split, rect.width(), rect.bottom() - split + 1), Qt::AlignCenter, number);
    // Turned by 90°: x runs up the column from its foot, y across it.
    p->translate(rect.left(), split);
    // After this rotation, local x runs up the column from the divider and local y runs right
    // across it. The text box below starts 4 pixels above the divider and is 300 − 8 = 292 long,
    // so it ends 4 pixels below the top. It starts 1 pixel in from the left edge and wraps within
    // the column's width less 2.
    p->rotate(-90);
    p->drawText(QRect(4, 1, kHeadingHeight - 8, rect.width() - 2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                heading);
    p->restore();
}

// --- window -----------------------------------------------------------------------------

ImportWindow::ImportWindow(excel::ImportKind kind, app::Session& session, Asker* asker, QWidget* parent)
    : QDialog(parent), kind_(kind), session_(session) {
    // With no asker given, the window makes its own QtAsker and owns it through ownAsker_, so it
    // lives as long as the window. asker_ always points to the one in use.
    if (!asker) {
        ownAsker_ = std::make_unique<QtAsker>(this);
        asker = ownAsker_.get();
    }
    asker_ = asker;
    // The kind alone picks the title and, in build(), the captions of two of the radio buttons.
    setWindowTitle(qs(kind == excel::ImportKind::OneMeasurement ? excel::kCaptionOne : excel::kCaptionTwo));
    build();
    // Set after build(). As a public member it may be replaced; chooseAndRead calls whatever it
    // holds and does nothing if it is empty.
    chooseWorkbook = [this]() -> std::optional<std::filesystem::path> {
        // "xls|*.xls|xlsx|*.xlsx", the second one preselected.
        const QString xls = QStringLiteral("xls (*.xls)"), xlsx = QStringLiteral("xlsx (*.xlsx)");
        QString selected = xlsx;
        const QString name =
            QFileDialog::getOpenFileName(this, QString(), qs(session_.lineFolder()), xls + ";;" + xlsx, &selected);
        if (name.isEmpty()) return std::nullopt;
        return pathOf(name);
    };
}

ImportWindow::~ImportWindow() = default;

void ImportWindow::build() {
    const bool one = kind_ == excel::ImportKind::OneMeasurement;
    content_ = new QWidget;

    load_ = new QPushButton(QStringLiteral("Загрузить данные из Excel"));
    load_->setObjectName("BitBtnLoadExcel");
    load_->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    multiLine_ = new QCheckBox(QStringLiteral("В файле Excel несколько линий"));
    multiLine_->setObjectName("CheckBoxSomeLines");
    countLabel_ = new QLabel;
    countLabel_->setObjectName("LabelCount");
    fileLabel_ = new QLabel;
    fileLabel_->setObjectName("LabelFile");
    fileLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* top = new QHBoxLayout;
    top->addWidget(load_);
    top->addWidget(multiLine_);
    top->addSpacing(16);
    top->addWidget(countLabel_);
    top->addSpacing(16);
    top->addWidget(fileLabel_, 1);

    model_ = new ImportPreviewModel(kind_, this);
    grid_ = new QTableView;
    grid_->setObjectName("StringGridImport");
    grid_->setHorizontalHeader(new TurnedHeaderView(grid_));
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->setMinimumSectionSize(16);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixes the header at 300 + 20 = 320 pixels, the same height sectionSizeFromContents asks for.
    grid_->horizontalHeader()->setFixedHeight(TurnedHeaderView::kHeadingHeight + TurnedHeaderView::kNumberHeight);

    addLine_ = new QPushButton(QStringLiteral("Добавить линию"));
    addLine_->setObjectName("BitBtnAddLine");
    // Stays disabled until a reading is held.
    addLine_->setEnabled(false);

    newLine_ = new QGroupBox(QStringLiteral("Новая ВЛ"));
    newLine_->setObjectName("GroupBoxNewLine");
    fileName_ = new QLineEdit;
    fileName_->setObjectName("EditFileName");
    voltage_ = new QComboBox;
    voltage_->setObjectName("ComboBoxVoltage");
    for (const char* v : model::kVoltageText) voltage_->addItem(qs(v));
    voltage_->setCurrentIndex(excel::kDefaultVoltageIndex);
    ends_ = new QGroupBox(QStringLiteral("начало и конец линии"));
    ends_->setObjectName("GroupBoxLineEnds");
    from_ = new QLineEdit;
    from_->setObjectName("EditFrom");
    to_ = new QLineEdit;
    to_->setObjectName("EditTo");
    auto* endsForm = new QFormLayout(ends_);
    endsForm->addRow(QStringLiteral("начало"), from_);
    endsForm->addRow(QStringLiteral("конец"), to_);
    newNetwork_ = new QRadioButton(qs(excel::kChoiceNewNetwork));
    newNetwork_->setObjectName("RadioButtonNewNetwork");
    addToNetwork_ = new QRadioButton(qs(one ? excel::kChoiceAddLineOne : excel::kChoiceAddLineTwo));
    addToNetwork_->setObjectName("RadioButtonAddLine");
    addToLine_ = new QRadioButton(qs(one ? excel::kChoiceAddToLineOne : excel::kChoiceAddToLineTwo));
    addToLine_->setObjectName("RadioButtonAddToLine");
    // "New network" starts checked. choices_ keeps the three buttons exclusive, so exactly one is
    // checked.
    newNetwork_->setChecked(true);
    choices_ = new QButtonGroup(this);
    choices_->addButton(newNetwork_);
    choices_->addButton(addToNetwork_);
    choices_->addButton(addToLine_);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Название нового файла"), fileName_);
    fields->addRow(QStringLiteral("Напряжение"), voltage_);
    auto* radios = new QVBoxLayout;
    radios->addWidget(newNetwork_);
    radios->addWidget(addToNetwork_);
    radios->addWidget(addToLine_);
    radios->addStretch(1);
    auto* groupLayout = new QHBoxLayout(newLine_);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(ends_);
    groupLayout->addLayout(left, 1);
    groupLayout->addLayout(radios);
    // The settings group, "Подтвердить" and "Отменить" stay hidden until addLine or a successful
    // reading shows them.
    newLine_->hide();

    confirm_ = new QPushButton(QStringLiteral("Подтвердить"));
    confirm_->setObjectName("BitBtnConfirm");
    confirm_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    confirm_->hide();
    cancel_ = new QPushButton(QStringLiteral("Отменить"));
    cancel_->setObjectName("BitBtnCancel");
    cancel_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cancel_->hide();
    resultLabel_ = new QLabel;
    resultLabel_->setObjectName("LabelResult");
    resultLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(addLine_);
    buttons->addWidget(confirm_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(buttons);
    bottom->addWidget(newLine_, 1);
    bottom->addStretch(0);

    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(top);
    contentLayout->addWidget(grid_, 1);
    contentLayout->addLayout(bottom);
    contentLayout->addWidget(resultLabel_);

    progress_ = new QProgressBar;
    progress_->setObjectName("ProgressBarImport");
    progress_->setValue(0);
    stop_ = new QToolButton;
    stop_->setObjectName("ButtonCancelImport");
    stop_->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    stop_->setToolTip(QStringLiteral("Прервать загрузку"));
    auto* work = new QHBoxLayout;
    work->addWidget(progress_, 1);
    work->addWidget(stop_);
    progress_->hide();
    stop_->hide();
    // The worker gets the progress bar and stop button; setWorking alone shows or hides them.
    worker_ = new ThreadWorker(progress_, stop_, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content_, 1);
    layout->addLayout(work);
    resize(1150, 780);

    connect(load_, &QPushButton::clicked, this, [this] { chooseAndRead(); });
    connect(addLine_, &QPushButton::clicked, this, [this] { addLine(); });
    connect(confirm_, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelImport(); });
    connect(multiLine_, &QCheckBox::toggled, this, [this] { multiLineToggled(); });
    // buttonToggled fires for the button turning off and for the one turning on. Only the one
    // turning on runs updateChoices, so it runs once per change.
    connect(choices_, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on) updateChoices();
    });
    // Sets the first visibility of the line-ends group before the window is shown.
    updateChoices();
}

// Maps the checked radio button to a choice, with "new network" as the fallback.
app::ImportChoice ImportWindow::choice() const {
    if (addToNetwork_->isChecked()) return app::ImportChoice::AddLine;
    if (addToLine_->isChecked()) return app::ImportChoice::AddToLine;
    return app::ImportChoice::NewNetwork;
}

void ImportWindow::updateChoices() {
    const bool multi = multiLine_->isChecked();
    // A workbook of several lines names its own lines; it cannot go into one chosen line.
    if (multi && addToLine_->isChecked()) newNetwork_->setChecked(true);
    addToLine_->setEnabled(!multi);
    // The line-ends group shows only for a single-line workbook that is not going into the chosen
    // line.
    ends_->setVisible(!multi && !addToLine_->isChecked());
}

void ImportWindow::setWorking(bool working) {
    // Only content_ is disabled. The progress row sits outside it, so the stop button stays usable
    // while work runs.
    content_->setEnabled(!working);
    progress_->setVisible(working);
    stop_->setVisible(working);
}

void ImportWindow::chooseAndRead() {
    if (auto file = chooseWorkbook ? chooseWorkbook() : std::nullopt) readWorkbook(*file);
}

excel::ImportReading ImportWindow::readRows(const std::filesystem::path& workbook) {
    setWorking(true);
    // A range of 0..0 turns the bar into a busy indicator.
    progress_->setRange(0, 0);  // the reader tells no progress
    // setWorking has just shown the stop button; it is hidden again for the reading.
    stop_->hide();
    auto r = app::readImport(session_, *worker_, workbook, kind_, multiLine_->isChecked());
    // A determinate range again before the window is enabled.
    progress_->setRange(0, 1);
    setWorking(false);
    return r;
}

bool ImportWindow::readWorkbook(const std::filesystem::path& workbook) {
    auto r = readRows(workbook);
    if (!r.ok) {
        // A failed reading changes nothing in the dialog.
        app::showReadingMessages(r, *asker_);
        return false;
    }
    // On success the new reading replaces the old one. The proposed file name fills the field, and
    // loading another workbook is locked until cancelImport or confirm enables it again.
    reading_ = std::move(r);
    showReading();
    fileName_->setText(qs(reading_.newFileName));
    addLine_->setEnabled(true);
    load_->setEnabled(false);
    cancel_->show();
    return true;
}

void ImportWindow::showReading() {
    // setRows takes its vector by value, so the preview is copied and reading_ keeps its own rows.
    model_->setRows(reading_.preview);
    countLabel_->setText(qs(reading_.countLabel()));
    fileLabel_->setText(qs(reading_.fileLabel()));
    grid_->resizeColumnsToContents();
}

void ImportWindow::multiLineToggled() {
    // Choices are updated even when no workbook has been read.
    updateChoices();
    if (!reading_.ok) return;
    // The rows held follow the box: a title row reads differently from a span row.
    auto r = readRows(reading_.workbook);
    if (!r.ok) {
        app::showReadingMessages(r, *asker_);
        // A failed rereading drops the old reading too, through cancelImport, because the held
        // rows no longer match the box.
        cancelImport();
        return;
    }
    reading_ = std::move(r);
    showReading();
}

// Does nothing without a held reading. Otherwise it reveals the settings, "Подтвердить" and
// "Отменить", and locks itself.
void ImportWindow::addLine() {
    if (!reading_.ok) return;
    addLine_->setEnabled(false);
    newLine_->show();
    confirm_->show();
    cancel_->show();
}

// Returns the dialog to its start: nothing read, loading enabled, settings hidden. The multi-line
// box, the radio choice, the text fields and resultLabel_ are left as they were.
void ImportWindow::cancelImport() {
    countLabel_->clear();
    fileLabel_->clear();
    load_->setEnabled(true);
    addLine_->setEnabled(false);
    newLine_->hide();
    confirm_->hide();
    cancel_->hide();
    reading_ = {};
    model_->clear();
    grid_->resizeColumnsToContents();
}

// Only works on a held reading. It collects the visible settings and hands them, with the records
// read, to the application layer.
void ImportWindow::confirm() {
    if (!reading_.ok) return;
    app::ImportSettings st;
    st.kind = kind_;
    st.choice = choice();
    st.multiLine = multiLine_->isChecked();
    st.from = us(from_->text());
    st.to = us(to_->text());
    st.voltageIndex = voltage_->currentIndex();
    // Only the file name is trimmed; the line ends go over as typed.
    st.newFileName = us(fileName_->text().trimmed());
    setWorking(true);
    progress_->setRange(0, 1);
    const auto res = app::confirmImport(session_, *asker_, *worker_, reading_.records, st);
    setWorking(false);
    if (res.result != app::ImportConfirm::Loaded) return;  // the dialog stays as it was
    newLine_->hide();
    confirm_->hide();
    cancel_->hide();
    resultLabel_->setText(qs(res.outcome.resultLabel()));
    load_->setEnabled(true);
    reading_ = {};
    // Set before done() so that runModal, whose exec() returns inside done(), sees true.
    importedFile_ = true;
    emit imported();
    done(QDialog::Accepted);
}

bool ImportWindow::runModal() {
    // Reset on each run, so a window that is run again reports only its newest import.
    importedFile_ = false;
    exec();
    return importedFile_;
}

void ImportWindow::closeEvent(QCloseEvent* e) {
    // The window close button lands here, while Escape and reject() go through reject below. Both
    // cancel a busy worker and keep the dialog open.
    if (worker_->busy()) {
        // The loading is stopped first; it changes nothing.
        worker_->cancel();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void ImportWindow::reject() {
    if (worker_->busy()) {
        worker_->cancel();
        return;
    }
    QDialog::reject();
}

TFormImport::TFormImport(app::Session& session, Asker* asker, QWidget* parent)
    : ImportWindow(excel::ImportKind::OneMeasurement, session, asker, parent) {
    // The object name tells the two kinds apart in lookups by name.
    setObjectName("TFormImport");
}

TFormImport2::TFormImport2(app::Session& session, Asker* asker, QWidget* parent)
    : ImportWindow(excel::ImportKind::TwoMeasurements, session, asker, parent) {
    setObjectName("TFormImport2");
}

}  // namespace ui
