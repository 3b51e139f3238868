/*
 * Keeps one shared QueryHooks object, constructed on the first call.
 */
#include "query/QueryHooks.h"

namespace quor {

QueryHooks& queryHooks()
{
    static QueryHooks hooks;
    return hooks;
}

} // namespace quor
