// The system path editor: the ten working folders, shown as they are in use,
// with their factory folders on "Default", written on "OK".
#pragma once

#include <QDialog>
#include <array>

class QLineEdit;
class QPushButton;

namespace zk350 {

inline constexpr int kPathCount = 10;

class Tfpaths : public QDialog {
    Q_OBJECT
public:
    explicit Tfpaths(QWidget* parent = nullptr);

    // Every edit and its hint from the folder in use.
    void LoadPaths();
    // Every edit written under its folder setting.
    void SavePaths();
    // Handlers. "Default": the factory folders into the edits, nothing written.
    void ButtonDefaultClick();
    void ButtonOKClick();
    void ButtonCancelClick();
    // The ellipsis button of a folder edit.
    void FolderButtonClick(QLineEdit* edit);

    // In the order of the rows: Documents, Images, Layer Files, Profiles, Data
    // Files, Cached, Temp Files, Ripped Files, Cutfiles, Spool Files.
    std::array<QLineEdit*, kPathCount> Edits{};
    QPushButton* ButtonDefault = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonOK = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool loaded_ = false;
};

// Shows the editor modally; true when it closed with OK.
bool ShowPathsDialog();

}  // namespace zk350
