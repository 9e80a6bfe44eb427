// An ordered list of owned pointers: the list deletes its elements when it is emptied
// or destroyed. The settings keep their histories, styles, filters and expressions so.
#pragma once
#include "platform/base/List.h"

template <class T>
class COwnedPtrList : public CTypedPtrList<CPtrList, T*> {
public:
    COwnedPtrList() = default;
    ~COwnedPtrList() { DeleteAll(); }
    COwnedPtrList(const COwnedPtrList&) = delete;
    COwnedPtrList& operator=(const COwnedPtrList&) = delete;

    void DeleteAll()
    {
        while (!this->IsEmpty())
            delete this->RemoveHead();
    }
    // The first element's position for which pred holds; null when none.
    template <class Pred>
    POSITION FindIf(Pred pred) const
    {
        for (POSITION pos = this->GetHeadPosition(); pos;) {
            POSITION at = pos;
            if (pred(this->GetNext(pos)))
                return at;
        }
        return nullptr;
    }
};
