/*
 * Subclasses a template dialog's child controls so that a request for the client area's accessible
 * object is answered from the template. The subclass id carries the control's index and the
 * reference data a pointer to the template, so the procedure keeps no state of its own. From these
 * it gathers the facts, has the system's object wrapped with them and returns the wrapper; other
 * messages go down the subclass chain.
 */
#include "ui/windows/AccessibleControls.h"

#include "model/ControlNames.h"
#include "ui/windows/AccessibleControl.h"
#include "ui/windows/TextConversion.h"

#include <string>

namespace
{
constexpr UINT_PTR ACCESSIBLE_SUBCLASS_BASE = 0x4143; // one subclass id per template control

bool IsFieldOfAddressControl(HWND window)
{
    // Without a parent GetClassNameW returns 0, and the answer is false.
    wchar_t name[32] = {};
    return ::GetClassNameW(::GetParent(window), name, 32) && ::lstrcmpiW(name, WC_IPADDRESSW) == 0;
}

LRESULT AnswerGetObject(HWND window, WPARAM wParam, const model::DialogTemplate& dialog,
                        const model::ControlTemplate& control)
{
    IAccessible* standard = nullptr;
    if (FAILED(::CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&standard))))
        standard = nullptr;
    AccessibleFacts facts;
    facts.strName = WidenLatin1(model::ControlName(dialog, control));
    // A field of the address control is named by the address's label, and shows its number.
    const bool addressField = IsFieldOfAddressControl(window);
    // An address field is looked up by its address control's entry, whose kind gives role 0, so
    // the text role is set here directly.
    facts.nRole = addressField ? ROLE_SYSTEM_TEXT : AccessibleRoleOf(control.kind);
    facts.bValueIsText = addressField || control.kind == model::ControlKind::Edit ||
                         control.kind == model::ControlKind::DropDownList;
    facts.bListItems = !addressField && control.kind == model::ControlKind::ListBox;
    IAccessible* accessible = CreateAccessibleControl(standard, window, std::move(facts));
    if (standard)
        standard->Release();
    // LresultFromObject takes its own reference, so the one from creation is released straight
    // after. A result of 0 makes the caller fall back to the default handling.
    const LRESULT result = ::LresultFromObject(__uuidof(IAccessible), wParam, accessible);
    accessible->Release();
    return result;
}

LRESULT CALLBACK AccessibleControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR data)
{
    const auto& dialog = *reinterpret_cast<const model::DialogTemplate*>(data);
    const std::size_t index = id - ACCESSIBLE_SUBCLASS_BASE;
    switch (message)
    {
    case WM_GETOBJECT:
        // The object id is 32 bits wide: OBJID_CLIENT is -4, and a zero-extended
        // 0x00000000FFFFFFFC would not equal it without the cast.
        if (static_cast<LONG>(lParam) == OBJID_CLIENT && index < dialog.controls.size())
        {
            if (const LRESULT answer =
                    AnswerGetObject(window, wParam, dialog, dialog.controls[index]))
                return answer;
        }
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(window, &AccessibleControlProc, id);
        // The message still has to reach DefSubclassProc, so the window's own cleanup runs.
        break;
    default:
        break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}
} // namespace

LONG AccessibleRoleOf(model::ControlKind kind)
{
    switch (kind)
    {
    case model::ControlKind::ListBox:
        return ROLE_SYSTEM_LIST;
    case model::ControlKind::Edit:
        return ROLE_SYSTEM_TEXT;
    case model::ControlKind::PushButton:
    case model::ControlKind::DefPushButton:
        return ROLE_SYSTEM_PUSHBUTTON;
    case model::ControlKind::GroupBox:
        return ROLE_SYSTEM_GROUPING;
    case model::ControlKind::Static:
        return ROLE_SYSTEM_STATICTEXT;
    case model::ControlKind::CheckBox:
        return ROLE_SYSTEM_CHECKBUTTON;
    case model::ControlKind::DropDownList:
        return ROLE_SYSTEM_COMBOBOX;
    case model::ControlKind::Icon:
        return ROLE_SYSTEM_GRAPHIC;
    case model::ControlKind::IPAddress:
        return 0;
    }
    return 0;
}

void GiveControlsAccessibleNames(HWND dialog, const model::DialogTemplate& dialogTemplate)
{
    // The dialog manager makes the controls in template order, which is their order as children.
    std::size_t index = 0;
    // Pairs the nth child with the nth template entry, so it must run before children are added or
    // reordered.
    for (HWND child = ::GetWindow(dialog, GW_CHILD);
         child && index < dialogTemplate.controls.size();
         child = ::GetWindow(child, GW_HWNDNEXT), ++index)
    {
        // Only the address is stored: the template must outlive the subclassed windows.
        const auto data = reinterpret_cast<DWORD_PTR>(&dialogTemplate);
        ::SetWindowSubclass(child, &AccessibleControlProc, ACCESSIBLE_SUBCLASS_BASE + index, data);
        // The focus goes into the address control's four fields, not to the control itself.
        if (dialogTemplate.controls[index].kind == model::ControlKind::IPAddress)
        {
            // Ids need to differ only within one window, so the fields reuse their control's: at
            // index 5, control and fields get 0x4148 and look up entry 5.
            for (HWND field = ::GetWindow(child, GW_CHILD); field;
                 field = ::GetWindow(field, GW_HWNDNEXT))
                ::SetWindowSubclass(field, &AccessibleControlProc, ACCESSIBLE_SUBCLASS_BASE + index,
                                    data);
        }
    }
}
