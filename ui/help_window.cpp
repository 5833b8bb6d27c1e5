/*
 * Shows the program's help in a non-modal dialog: a text browser opens the index page from the Qt
 * resource file, and the program title goes into the window caption. Links are not handed to the
 * system browser, and the Close button closes the window.
 */
#include "ui/help_window.h"
#include "model/version.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/widgets.h"

namespace ui {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("HelpWindow");
    setWindowTitle(QStringLiteral("Справка — ") + QString::fromUtf8(model::kProgramTitle));
    makeDialog(this);
    setModal(false);
    auto* lay = new QVBoxLayout(this);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("HelpBrowser");
    browser_->setOpenExternalLinks(false);
    browser_->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
    lay->addWidget(browser_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    lay->addWidget(buttons);
    resize(820, 640);
}

}  // namespace ui
