#include "search/ReplyMerge.h"

ReplyMerge MergeReply(CDeviceList& list, const Device_Description& reply)
{
    switch (list.Merge(reply))
    {
    case ADD_APPENDED:
        // Only the search writes the list, so the entry it just appended is the last.
        return {ListChange::Appended, static_cast<std::int32_t>(list.Size()) - 1};
    case ADD_CONFLICT:
        return {ListChange::Conflict};
    case ADD_LIST_FULL:
        return {ListChange::Full};
    default:
        return {ListChange::None};
    }
}
