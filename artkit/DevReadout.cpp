/*
 * Switches off display, accessibility, and mouse clicks for itself and its children.
 */
#include "artkit/DevReadout.h"

namespace qx
{

DevReadout::DevReadout()
{
    setVisible (false);
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

} // namespace qx
