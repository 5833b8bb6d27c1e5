#pragma once
// The windows "Импорт данных из Excel по 1 точке" and "Импорт данных из Excel по 2 точкам":
// read a workbook of spans, show its rows, and load them into a new network, a new line or
// the chosen line. The reading and the loading are the application layer's; the window
// keeps the dialog's state and shows what they decide.
#include <QAbstractTableModel>
#include <QDialog>
#include <QHeaderView>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/import_load.h"
#include "app/session.h"
#include "excel/import_read.h"
#include "ui/qt_asker.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace ui {

class ThreadWorker;

// The rows read, one per workbook row from row 3 on; the headings and the column numbers
// are the header's. An empty preview still shows one blank row.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { NumberRole = Qt::UserRole + 1 };
    ImportPreviewModel(excel::ImportKind kind, QObject* parent = nullptr);
    void setRows(std::vector<excel::PreviewRow> rows);
    void clear() { setRows({}); }
    const std::vector<excel::PreviewRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    excel::ImportKind kind_;
    std::vector<excel::PreviewRow> rows_;
};

// The preview's two fixed rows: each column's heading turned by 90° (reading upwards) and,
// below it, the column's number. They stay in view while the rows scroll.
class TurnedHeaderView : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kHeadingHeight = 300;
    static constexpr int kNumberHeight = 20;
    static constexpr int kMinColumnWidth = 34;
    explicit TurnedHeaderView(QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

class ImportWindow : public QDialog {
    Q_OBJECT
public:
    // asker: where questions go; the window's own message boxes when null.
    ImportWindow(excel::ImportKind kind, app::Session& session, Asker* asker, QWidget* parent = nullptr);
    ~ImportWindow() override;

    excel::ImportKind kind() const { return kind_; }
    ThreadWorker& worker() { return *worker_; }
    const excel::ImportReading& reading() const { return reading_; }
    ImportPreviewModel* preview() const { return model_; }

    // "Загрузить данные из Excel" once the file is chosen; true when the rows are held.
    bool readWorkbook(const std::filesystem::path& workbook);
    // "Добавить линию", "Подтвердить", "Отменить".
    void addLine();
    void confirm();
    void cancelImport();
    // The import answers of the start-up question: shown modally. True when an import wrote
    // a line file and the session opened it.
    bool runModal();

    // The open dialog of "Загрузить данные из Excel" (xls, xlsx preselected); tests answer it.
    std::function<std::optional<std::filesystem::path>()> chooseWorkbook;

signals:
    // The session holds the imported network: the main window shows it.
    void imported();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void build();
    void chooseAndRead();
    // Reads the rows of workbook as the multi-line box says, the window waiting meanwhile.
    excel::ImportReading readRows(const std::filesystem::path& workbook);
    void multiLineToggled();
    void updateChoices();
    void showReading();
    void setWorking(bool working);
    app::ImportChoice choice() const;

    excel::ImportKind kind_;
    app::Session& session_;
    std::unique_ptr<Asker> ownAsker_;
    Asker* asker_;
    excel::ImportReading reading_;
    bool importedFile_ = false;

    QWidget* content_ = nullptr;
    QPushButton* load_ = nullptr;
    QCheckBox* multiLine_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    QTableView* grid_ = nullptr;
    ImportPreviewModel* model_ = nullptr;
    QPushButton* addLine_ = nullptr;
    QGroupBox* newLine_ = nullptr;
    QLineEdit* fileName_ = nullptr;
    QComboBox* voltage_ = nullptr;
    QGroupBox* ends_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QButtonGroup* choices_ = nullptr;
    QRadioButton* newNetwork_ = nullptr;
    QRadioButton* addToNetwork_ = nullptr;
    QRadioButton* addToLine_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* resultLabel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QToolButton* stop_ = nullptr;
    ThreadWorker* worker_ = nullptr;
};

// "Импорт данных из Excel по 1 точке".
class TFormImport : public ImportWindow {
    Q_OBJECT
public:
    TFormImport(app::Session& session, Asker* asker, QWidget* parent = nullptr);
};

// "Импорт данных из Excel по 2 точкам".
class TFormImport2 : public ImportWindow {
    Q_OBJECT
public:
    TFormImport2(app::Session& session, Asker* asker, QWidget* parent = nullptr);
};

}  // namespace ui
