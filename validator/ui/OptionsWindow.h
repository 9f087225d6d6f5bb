// The engine's options window: what to check, the proxy, the log file and
// the time and date pictures of the configuration. Values are read when the
// window opens and written only on OK.
#pragma once

#include "UiBridge.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QTabWidget;

namespace zntui {

class OptionsWindow : public QDialog {
public:
    OptionsWindow(const ZntUiSettings &settings, QWidget *parent);

    // Shows the tab for one of the pages the program asks for: 2 proxy,
    // 8 tools (time and date), anything else the validation tab.
    void showPage(int32_t page);
    void accept() override;

private:
    struct FlagBox {
        int32_t id;
        uint32_t mask;
        QCheckBox *box;
    };

    QWidget *validationTab();
    QWidget *proxyTab();
    QWidget *logTab();
    QWidget *timeTab();
    QCheckBox *flagBox(int32_t id, uint32_t mask, const QString &caption);
    QLineEdit *textEdit(int32_t id, const char *name);
    QString text(int32_t id) const;
    void store();

    ZntUiSettings settings_;
    QTabWidget *tabs_ = nullptr;
    std::vector<FlagBox> flagBoxes_;
    QButtonGroup *proxyMode_ = nullptr;
    QLineEdit *proxyHost_ = nullptr;
    QLineEdit *proxyPort_ = nullptr;
    QLineEdit *proxyUser_ = nullptr;
    QLineEdit *logFile_ = nullptr;
    QLineEdit *timeFormat_ = nullptr;
    QLineEdit *dateFormat_ = nullptr;
};

} // namespace zntui
