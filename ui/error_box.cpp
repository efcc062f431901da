#include "error_box.h"

#include <QMessageBox>

namespace rodozez {

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // Compared as an unsigned byte: the last byte of any multi-byte UTF-8 character is above
    // '.', just as that character's code is.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

void ShowErrorBox(QWidget* parent, const QString& caption, std::string_view message) {
    const std::string text = ErrorBoxText(message);
    QMessageBox box(QMessageBox::Critical, caption,
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    // A message may quote text from the log file; it must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace rodozez
