#pragma once
// The converter's window: a folder of release 1.9 line files or a conductor catalogue is
// converted by the headless library; the window only asks and shows.
#include <QFutureWatcher>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "convert/converter.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ksrconv {

// The file dialogs, so tests can answer them.
class Chooser {
public:
    virtual ~Chooser() = default;
    virtual std::optional<QString> chooseFolder(QWidget* parent, const QString& caption, const QString& start) = 0;
    virtual std::optional<QString> chooseCatalogue(QWidget* parent, const QString& start) = 0;
};

class DialogChooser : public Chooser {
public:
    std::optional<QString> chooseFolder(QWidget* parent, const QString& caption, const QString& start) override;
    std::optional<QString> chooseCatalogue(QWidget* parent, const QString& start) override;
};

class TFormConv : public QWidget {
    Q_OBJECT
public:
    explicit TFormConv(Chooser& chooser, QWidget* parent = nullptr);
    ~TFormConv() override;

    convert::FolderOptions options() const;
    // Converts folder off the window's thread; the results appear one line per file. Files
    // converted in place keep their originals as "<name>.bak".
    void convertFolder(const QString& folder);
    void convertCatalogue(const QString& file);
    bool busy() const { return watcher_.isRunning(); }
    QString results() const;

signals:
    void conversionFinished();

private slots:
    void ConvertFolder();
    void ConvertCatalogue();
    void addResult(const QString& line);
    void folderDone();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setBusy(bool on);
    bool placed_ = false;

    Chooser& chooser_;
    QPushButton* folderButton_;
    QPushButton* catalogueButton_;
    QRadioButton* flavour192_;
    QRadioButton* flavour193_;
    QRadioButton* suffixNew_;
    QRadioButton* sameName_;
    QLabel* done_;
    QPlainTextEdit* results_;
    QFutureWatcher<std::vector<convert::FileResult>> watcher_;
};

}  // namespace ksrconv
