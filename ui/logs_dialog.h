#pragma once
// The summary's file dialog for several logs. A name typed that no file has is taken with the
// others, so that the summary lists it with its error instead of the dialog refusing it.

#include <QFileDialog>

namespace rodozez {

class TLogsDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit TLogsDialog(QWidget* parent);

    void accept() override;

    // The files chosen: the names in the name box, each in double quotes when there are
    // several, taken in the folder shown; without a name there, the files selected in the list.
    // (Qt's selectedFiles() prefers the list's selection, which follows typing only for the
    // names of files that exist.)
    QStringList ChosenFiles() const;

private:
    // Whether the typed names are files only, one or more of them missing.
    bool NamesMissingFiles() const;
    // Qt's dialog disables its Open button while a typed name is missing; it is enabled again.
    void AllowMissingFiles();
};

} // namespace rodozez
