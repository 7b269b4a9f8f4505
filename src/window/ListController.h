#pragma once

#include "keys/Key.h"
#include "window/Palette.h"

namespace vantora {

// What the list reports to the window that owns it.
class ListController {
public:
    virtual ~ListController() = default;

    virtual void listKey(const Key& key) = 0;
    virtual void listClicked(int row) = 0;
    virtual void listPressed(int row) = 0;
    virtual void listSelectionMoved(int row) = 0;
    virtual void listCopy() = 0;
    virtual void focusChanged() = 0;
    virtual const Palette& palette() const = 0;
};

}  // namespace vantora
