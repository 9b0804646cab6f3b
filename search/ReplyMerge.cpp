#include "search/ReplyMerge.h"

ReplyMerge MergeReply(CDeviceList& list, const Device_Description& reply,
                      const std::function<void()>& beforeRewrite)
{
    // Only the search writes the list, so what the plan says is what the merge does.
    const std::int32_t planned = list.PlanReply(reply);
    const bool rewrites = planned == ADD_APPENDED_MARKED || planned == ADD_REBUILT;
    if (rewrites && beforeRewrite)
        beforeRewrite();
    switch (list.MergeReply(reply))
    {
    case ADD_APPENDED:
        // The entry it just appended is the last.
        return {ListChange::Appended, static_cast<std::int32_t>(list.Size()) - 1};
    case ADD_APPENDED_MARKED:
        return {ListChange::Rewritten};
    case ADD_REBUILT:
        return {ListChange::Rewritten, -1, true};
    case ADD_LIST_FULL:
        return {ListChange::Full};
    default:
        return {ListChange::None};
    }
}
