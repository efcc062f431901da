#include "error_box.h"

#include <QMessageBox>

#include "errors.h"

namespace rodozez {

void ShowErrorBox(QWidget* parent, const QString& caption, std::string_view message) {
    const std::string text = WithFullStop(message);
    QMessageBox box(QMessageBox::Critical, caption,
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    // A message may quote text from the log file; it must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace rodozez
