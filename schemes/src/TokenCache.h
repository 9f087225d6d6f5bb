// Token lines of recently used lines, least recently used dropped first.
#pragma once

#include "schemes/TTokenLine.h"

#include <list>
#include <memory>
#include <unordered_map>

namespace vandrel::schemes {

class TTokenCache {
public:
    explicit TTokenCache(int maxCount) : MaxCount(maxCount < 1 ? 1 : maxCount) {}
    const int MaxCount;

    TTokenLine *GetLine(int line)
    {
        auto it = hash_.find(line);
        if (it == hash_.end())
            return nullptr;
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->get();
    }
    bool Has(int line) const { return hash_.count(line) != 0; }
    TTokenLine *CreateLine(int line)
    {
        std::unique_ptr<TTokenLine> tl;
        if (static_cast<int>(hash_.size()) >= MaxCount) {
            tl = std::move(lru_.back());
            hash_.erase(tl->Line);
            lru_.pop_back();
            tl->Clear();
        } else if (!trash_.empty()) {
            tl = std::move(trash_.back());
            trash_.pop_back();
        } else {
            tl = std::make_unique<TTokenLine>();
        }
        tl->Line = line;
        lru_.push_front(std::move(tl));
        hash_[line] = lru_.begin();
        return lru_.front().get();
    }
    void KillFrom(int line)
    {
        for (auto it = lru_.begin(); it != lru_.end();) {
            if ((*it)->Line >= line) {
                hash_.erase((*it)->Line);
                (*it)->Clear();
                if (trash_.size() < 16)
                    trash_.push_back(std::move(*it));
                it = lru_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    std::list<std::unique_ptr<TTokenLine>> lru_;
    std::unordered_map<int, std::list<std::unique_ptr<TTokenLine>>::iterator> hash_;
    std::vector<std::unique_ptr<TTokenLine>> trash_;
};

} // namespace vandrel::schemes
