// The results list as documents see it while the results window may not
// exist yet. The window is built on first need: until then the list is in
// its first state (no items, the notice shown, an empty detail pane), and
// every call that leaves it so is answered here, with no window. The first
// call that would change what the window shows builds it and goes on to it,
// as every later call does.
//
// Documents keep the list they were made with, so they are given this one
// from the start and keep it for the window's life.
#pragma once

#include "documents/ResultsSink.h"

#include <functional>

namespace vandrel::mainwindow {

class DeferredResultsList final : public ResultsSink {
public:
    // make builds the window and returns its list; showNoticeText puts the
    // notice's own text back on the notice panel, which exists from the
    // start (the window takes it in when it is built).
    DeferredResultsList(std::function<ResultsSink &()> make, std::function<void()> showNoticeText);

    // The window's list, built now if it was not.
    ResultsSink &list();
    bool built() const { return list_ != nullptr; }

    void beginUpdate() override;
    void endUpdate() override;
    void clearItems() override;
    void addItem(msginfoclass *message) override;
    void sortItems(int order) override;
    void showNotice(bool noResult) override;
    void setDetailText(const std::u16string &text) override;
    bool messagesPageActive() const override;
    msginfoclass *selectedMessage() const override;
    void showSelected(msginfoclass *message) override;

private:
    std::function<ResultsSink &()> make_;
    std::function<void()> showNoticeText_;
    ResultsSink *list_ = nullptr;
    int updateDepth_ = 0; // refills begun before the window was built
};

} // namespace vandrel::mainwindow
