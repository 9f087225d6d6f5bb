#include "mainwindow/DeferredResultsList.h"

#include <utility>

namespace vandrel::mainwindow {

DeferredResultsList::DeferredResultsList(std::function<ResultsSink &()> make, std::function<void()> showNoticeText)
    : make_(std::move(make)), showNoticeText_(std::move(showNoticeText))
{
}

ResultsSink &DeferredResultsList::list()
{
    if (!list_) {
        list_ = &make_();
        // A refill that began before the window was there ends on it.
        for (int i = 0; i < updateDepth_; ++i)
            list_->beginUpdate();
    }
    return *list_;
}

void DeferredResultsList::beginUpdate()
{
    if (list_)
        list_->beginUpdate();
    else
        ++updateDepth_;
}

void DeferredResultsList::endUpdate()
{
    if (list_)
        list_->endUpdate();
    else if (updateDepth_ > 0)
        --updateDepth_;
}

void DeferredResultsList::clearItems()
{
    if (list_)
        list_->clearItems();
}

void DeferredResultsList::addItem(msginfoclass *message)
{
    list().addItem(message);
}

void DeferredResultsList::sortItems(int order)
{
    if (list_)
        list_->sortItems(order);
}

void DeferredResultsList::showNotice(bool noResult)
{
    if (list_ || !noResult)
        list().showNotice(noResult);
    else if (showNoticeText_)
        showNoticeText_();
}

void DeferredResultsList::setDetailText(const std::u16string &text)
{
    if (list_ || !text.empty())
        list().setDetailText(text);
}

bool DeferredResultsList::messagesPageActive() const
{
    // The messages' page is the page a new window shows.
    return !list_ || list_->messagesPageActive();
}

msginfoclass *DeferredResultsList::selectedMessage() const
{
    return list_ ? list_->selectedMessage() : nullptr;
}

void DeferredResultsList::showSelected(msginfoclass *message)
{
    if (list_)
        list_->showSelected(message);
}

} // namespace vandrel::mainwindow
