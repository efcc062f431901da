#pragma once
// The error box: where a failed run's message reaches the user.

#include <QString>
#include <string_view>

class QWidget;

namespace rodozez {

// Shows `message` (UTF-8), finished by WithFullStop, modally over `parent`: `caption` as the
// title, the stop icon and one OK button. Returns when the user has pressed OK.
void ShowErrorBox(QWidget* parent, const QString& caption, std::string_view message);

} // namespace rodozez
