#include "logs_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace rodozez {

TLogsDialog::TLogsDialog(QWidget* parent) : QFileDialog(parent) {
    // Qt's own dialog: its name box is what is reached here.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    // Connected after the dialog's own handler, so that this has the last word on the button.
    if (auto* names = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(names, &QLineEdit::textChanged, this, &TLogsDialog::AllowMissingFiles);
}

QStringList TLogsDialog::ChosenFiles() const {
    const auto* names = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = names ? names->text().trimmed() : QString();
    if (text.isEmpty())
        return selectedFiles();
    QStringList typed;
    if (text.contains(u'"')) {
        const QStringList parts = text.split(u'"');
        for (qsizetype i = 1; i < parts.size(); i += 2) // between each pair of quotes
            typed << parts[i];
    } else {
        typed << text;
    }
    QStringList files;
    const QDir folder = directory();
    for (const QString& name : typed) {
        if (!name.isEmpty())
            files << QDir::cleanPath(folder.absoluteFilePath(name));
    }
    return files;
}

bool TLogsDialog::NamesMissingFiles() const {
    const QStringList files = ChosenFiles();
    bool missing = false;
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (info.isDir())
            return false; // a folder is gone into, as always
        missing = missing || !info.exists();
    }
    return missing;
}

void TLogsDialog::AllowMissingFiles() {
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (open && !open->isEnabled() && NamesMissingFiles())
        open->setEnabled(true);
}

void TLogsDialog::accept() {
    if (NamesMissingFiles()) {
        QDialog::accept(); // selectedFiles() still reads every typed name
        return;
    }
    QFileDialog::accept();
}

} // namespace rodozez
