// The editor's options dialog: a tree of pages on the left, one page of
// settings on the right, OK, Cancel, Help and "Validator Engine Options"
// below. It edits working copies (core/EditorOptions.h) and writes them into
// the program only when OK is pressed; the file associations, the source
// viewer, the file types and the engine's options act at once.
//
// One dialog per run, kept hidden between showings (EditorOptionsForm).
#pragma once

#include "core/EditorOptions.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>

class EditDocument;
class EditView;
class QAbstractButton;
class QColor;
class QFont;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
namespace vandrel {
class SciTextSource;
}

class TEditorOptionsForm : public QDialog {
public:
    // What the dialog asks of the rest of the program; an empty function is
    // a part that is not there (its button is disabled).
    struct Hooks {
        std::function<void(QWidget *owner, int page)> engineOptions; // the engine's options window
        std::function<bool()> spellLive;                 // the spell checker's live-spelling option
        std::function<void(bool on)> setSpellLive;
        std::function<void(QWidget *owner)> spellOptions; // the spell checker's own options
        std::function<void(QWidget *owner, const char16_t *topic)> helpTopic;
        std::function<void(QWidget *owner)> deleteWebCredentials; // after OK with password security on
        // The outside editor of Tools > Edit with Outside Editor.
        std::function<QString()> outsideEditor;
        std::function<void(const QString &program)> setOutsideEditor;
        std::function<void(quint32 bit, const char16_t *text)> showHint; // one-time hint of TipFlags
        // After "Validate Only" became the source viewer: the engine's option
        // that would open the source in the editor instead is offered to be
        // turned off.
        std::function<void(QWidget *owner)> validatorViewerChosen;
        // Gives the preview the main editor's view and gutter settings.
        std::function<void(EditView *view)> editorViewSettings;
        // The colour and font choosers; empty: the toolkit's dialogs. A
        // chooser returns false when cancelled.
        std::function<bool(QWidget *owner, QColor &color)> chooseColor;
        std::function<bool(QWidget *owner, QFont &font)> chooseFont;
    };
    static inline Hooks hooks;

    explicit TEditorOptionsForm(QWidget *owner);
    ~TEditorOptionsForm() override;

    // 0 none, 1 the File Types page, 2 the Results Window page; -1 once used.
    int startPage = 0;
    // 0x1 the File Types page was filled, 0x2 the Fonts and Colors page was prepared.
    int pagesPrepared = 0;
    vandrel::options::Working working;

    // The header above the page and the page's tree node.
    QString header() const;
    void selectPage(const QString &nodeText);
    EditView *preview() const { return preview_; }
    // The no-extension file type (the combo's items are the file types' descriptions).
    QComboBox *noExtensionCombo() const { return noExtension_; }

protected:
    void showEvent(QShowEvent *event) override; // FormShow
    void accept() override;                     // OK
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPages();
    QWidget *checkPage(const char16_t *page, QWidget *extra = nullptr);
    QWidget *fontsAndColorsPage();
    QWidget *fileTypesPage();
    QWidget *fileAssociationsPage();
    QWidget *internetExplorerPage();
    QWidget *spellingPage();
    QWidget *resultsPage();
    QWidget *otherEditorPage();
    void addPage(const char16_t *node, const char16_t *parent, QWidget *page, const char16_t *helpTopic);
    void showPage(QTreeWidgetItem *node);
    void fillControls();
    void prepareFileTypes();
    void prepareFontsAndColors();
    void updateFontLabel();
    void paintPreview();
    void editFileTypeRow();
    void chooseColor(const QString &button);
    void chooseFont();
    void toggleLiveSpelling(bool on);
    void runSynchronised(const std::function<void()> &action);
    QWidget *pageFor(QTreeWidgetItem *node) const;

    QTreeWidget *tree_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    QLabel *topLabel_ = nullptr;
    QWidget *blankPage_ = nullptr;
    std::map<QTreeWidgetItem *, std::pair<QWidget *, std::u16string>> pages_; // page and help topic
    std::map<const vandrel::options::CheckRow *, QCheckBox *> checks_;
    QLineEdit *numbers_[5] = {};
    QButtonGroup *radios_[2] = {};
    QTreeWidget *fileTypes_ = nullptr;
    QComboBox *noExtension_ = nullptr;
    QLineEdit *defaultExtension_ = nullptr;
    QLineEdit *outsideEditor_ = nullptr;
    QFontComboBox *resultsFont_ = nullptr;
    QLabel *fontLabel_ = nullptr;
    EditDocument *previewDocument_ = nullptr;
    EditView *preview_ = nullptr;
    std::unique_ptr<vandrel::SciTextSource> previewSource_;
    bool filling_ = false;
};

extern TEditorOptionsForm *EditorOptionsForm;
