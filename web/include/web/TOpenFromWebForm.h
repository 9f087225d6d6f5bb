// The open-from-the-web dialog: URL, agent, POST body, Accept-Language,
// optional user name and password, HTTP/1.1 or 1.0, each field with its
// history. OK checks and remembers the values; BuildRequest makes the
// request record the caller fetches.
#pragma once

#include "web/OpenFromWebLists.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TQVListEditorForm;
class fileinfoextraclass;

class TOpenFromWebForm final : public QDialog {
public:
    explicit TOpenFromWebForm(QWidget *owner = nullptr);
    ~TOpenFromWebForm() override;

    // Fills the fields from the histories ("open" mode).
    void prepareToShow();
    // The values as the fields hold them now.
    vandrel::web::OpenFromWebValues values() const;
    fileinfoextraclass *BuildRequest() const;

    QComboBox *URLCombo = nullptr;
    QComboBox *AgentCombo = nullptr;
    QComboBox *PostDataCombo = nullptr;
    QComboBox *LangCombo = nullptr;
    QComboBox *UsernameCombo = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QCheckBox *UseCredentialsCheck = nullptr;
    QCheckBox *Http11Check = nullptr;
    QPushButton *OkButton = nullptr;
    QMenu *OptionsMenu = nullptr;

    void OKButtonClick();
    void AgentHelpClick();
    void LangHelpClick();
    void EditPostDataClick();
    void DeletePasswordsClick();
    void UpdateCredentialControls();

private:
    QLabel *userLabel_ = nullptr;
    QLabel *passwordLabel_ = nullptr;
    TQVListEditorForm *listEditor_ = nullptr;
};
