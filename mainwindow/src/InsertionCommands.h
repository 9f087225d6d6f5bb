// The window's text insertion: the Tags menu, Repeat Last, Insert Color,
// the time and date items, Find Matching Tag, Insert Auto End Tag and the
// end tags typed after "</" and ">", over the editing library's routines.
#pragma once

#include "editing/TextInsertion.h"

#include <QObject>
#include <QPointer>

#include <functional>

#include <memory>
#include <string>

class QAction;
class QColorDialog;
class QMenu;
class EditView;
class TZNTQEForm;
class ticlass;

namespace vandrel::mainwindow {

class InserterToolbars;

class InsertionCommands final : public QObject {
public:
    explicit InsertionCommands(TZNTQEForm &form);
    ~InsertionCommands() override;

    // Builds the Tags menu into the menu bar and watches the editor views.
    void install();

    // The editor view with the focus in this window, or null.
    EditView *targetView() const;
    bool isXHTMLDocument(int what) const;
    // The one insertion routine: nothing without a focused view; a
    // read-only document gets its box.
    void InsertAroundSelection(std::u16string_view start, std::u16string_view end, uint8_t flags,
                               const ticlass *item);
    // A menu command's insertion, recorded for Repeat Last.
    void InsertCommandText(QObject *sender, std::u16string_view start, std::u16string_view end, uint8_t flags);
    // Records a command for Repeat Last (kind 0 inserter item, 1 command).
    void recordRepeat(QObject *sender, int kind);
    // The inserter items are going (reload): Repeat Last of one of them ends.
    void forgetInserterRepeat();
    void ShowRepeatLastTip();

    void TagsRepeatLastClick();
    void TagsColorClick(QObject *sender);
    void InsertAutoEndTag(QObject *sender, int flags);
    void SearchFindMatchingTagClick();
    // Ctrl+B and Ctrl+I go to "st&rong" and "&em" while the option says so,
    // else to "&Bold" and "&Italic".
    void applyStrongEmKeys();

    // Chooses the colour of Insert Color (tests give their own); false on
    // cancel.
    std::function<bool(QWidget *owner, int &red, int &green, int &blue)> chooseColor;
    // Shift held right now (tests give their own).
    std::function<bool()> shiftDown;

    InserterToolbars &inserters() { return *inserters_; }
    int repeatKind() const { return RepeatKind; }
    const std::u16string &typedChars() const { return TypedChars; }
    // A view shows another document: what was typed before is forgotten.
    void forgetTypedChars() { TypedChars.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTagsMenu();
    void buildTimeDateMenu(QMenu *menu);
    void timeDatePreviews(QMenu *menu);
    void charTyped(EditView *view, int character);
    void tagsItemClick(QAction *action);
    void watchView(EditView *view);

    TZNTQEForm &form_;
    int RepeatKind = -1;
    QPointer<QObject> RepeatSender;
    std::u16string TypedChars;
    std::unique_ptr<InserterToolbars> inserters_;
    QMenu *tagsMenu_ = nullptr;
};

} // namespace vandrel::mainwindow
