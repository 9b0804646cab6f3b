/*
 * Answers accessibility requests for one control by layering three sources. The facts given at
 * creation come first (name, role, text as value, list lines), then the system's standard object
 * if there is one, then for many requests an answer read from the window itself. For a list, lines
 * are child ids counted from 1, and their count, text, position and selection are asked of the
 * list box at each call, so nothing about them is cached. CreateAccessibleControl hands out the
 * object with one reference, and the last Release deletes it.
 */
#include "ui/windows/AccessibleControl.h"

#include <utility>

namespace
{
// Other variant types, such as VT_EMPTY or VT_DISPATCH, do not count as the control itself; Line
// refuses them too, so for a list's own answers they end in E_INVALIDARG.
bool IsSelf(const VARIANT& child)
{
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The caller owns the BSTR and frees it. An empty text still gives an allocated, zero-length
// string and S_OK, unlike NoText, which gives a null string and S_FALSE.
HRESULT ReturnText(const std::wstring& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Also used for roles and state flags, which travel as VT_I4 just like child ids. VariantInit
// frees nothing, so `out` is treated as uninitialised memory.
void SetChildId(VARIANT* out, LONG id)
{
    ::VariantInit(out);
    out->vt = VT_I4;
    out->lVal = id;
}

std::wstring WindowText(HWND window)
{
    const int length = ::GetWindowTextLengthW(window);
    // One character more than the length, for the terminator that GetWindowTextW writes. The
    // length may be an overestimate, so the text is cut to what was really copied: "OK" takes a
    // buffer of 3 and ends at size 2, and a failed copy returns 0 and leaves it empty.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// Where the system has no object for a control (wine has none for a drop-down list), the
// answers come from the window itself. It may outlive its window, so it keeps copies, not
// pointers into the dialog.
class CAccessibleControl final : public IAccessible, public IOleWindow
{
public:
    // Takes a reference of its own on `standard`, so the caller keeps and releases the one it
    // holds.
    CAccessibleControl(IAccessible* standard, HWND window, AccessibleFacts facts)
        : m_pStandard(standard), m_hWnd(window), m_Facts(std::move(facts))
    {
        if (m_pStandard)
            m_pStandard->AddRef();
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // Both bases contain an IUnknown. COM compares objects by their IUnknown pointer, so this
        // request must always yield the same one, here the IAccessible side.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible))
            *out = static_cast<IAccessible*>(this);
        else if (iid == __uuidof(IOleWindow))
            *out = static_cast<IOleWindow*>(this);
        else
        {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&m_nReferences); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The decision rests on the returned value, not on a second read of the member, which
        // another thread could have changed in between.
        const LONG left = ::InterlockedDecrement(&m_nReferences);
        if (left == 0)
        {
            if (m_pStandard)
                m_pStandard->Release();
            delete this;
        }
        // `left` is a local, so it can still be returned after the object has deleted itself.
        return static_cast<ULONG>(left);
    }

    // IOleWindow: how a screen reader finds the window behind the object.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        if (!window)
            return E_POINTER;
        *window = m_hWnd;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (m_pStandard)
            return m_pStandard->GetTypeInfoCount(count);
        // Without a standard object there is no type information to offer, and a count of 0 says
        // so.
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return m_pStandard ? m_pStandard->GetTypeInfo(index, locale, info) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override
    {
        return m_pStandard ? m_pStandard->GetIDsOfNames(iid, names, count, locale, ids) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argument) override
    {
        return m_pStandard ? m_pStandard->Invoke(id, iid, locale, flags, parameters, result,
                                                 exception, argument)
                           : E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        if (m_pStandard)
            return m_pStandard->get_accParent(parent);
        // The control's own window object is the client area's parent.
        return ::AccessibleObjectFromWindow(m_hWnd, OBJID_WINDOW, __uuidof(IDispatch),
                                            reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override
    {
        // A list counts its own lines even when a standard object exists, so that the count agrees
        // with the ids Line accepts. A control that is not a list gets past this test only without
        // a standard object, and then has 0 children.
        if (!IsList() && m_pStandard)
            return m_pStandard->get_accChildCount(count);
        if (!count)
            return E_POINTER;
        *count = IsList() ? LineCount() : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        if (!IsList() && m_pStandard)
            return m_pStandard->get_accChild(child, object);
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // A line is a simple element: its parent answers for it.
        return Line(child) >= 0 ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        if (IsSelf(child))
        {
            // An empty name in the facts means there is no override: the standard object answers,
            // or failing that the window text.
            if (m_Facts.strName.empty())
                return m_pStandard ? m_pStandard->get_accName(child, name)
                                   : WindowName(child, name);
            return ReturnText(m_Facts.strName, name);
        }
        // Line ids must be handled before the standard object is tried, since the text comes from
        // the list box.
        if (IsList())
        {
            const int line = Line(child);
            return line >= 0 ? ReturnText(LineText(line), name) : E_INVALIDARG;
        }
        return m_pStandard ? m_pStandard->get_accName(child, name) : WindowName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        // What a field shows is its value; a drop-down list's window text is its choice.
        if (IsSelf(child) && m_Facts.bValueIsText)
            return ReturnText(WindowText(m_hWnd), value);
        // A line has a name but no value: a valid line gives a null string with S_FALSE, an
        // unknown id an error.
        if (IsList() && !IsSelf(child))
        {
            if (!value)
                return E_POINTER;
            *value = nullptr;
            return Line(child) >= 0 ? S_FALSE : E_INVALIDARG;
        }
        return m_pStandard ? m_pStandard->get_accValue(child, value) : NoText(value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        return m_pStandard ? m_pStandard->get_accDescription(child, description)
                           : NoText(description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        if (!role)
            return E_POINTER;
        // Role 0 in the facts means there is no override, so the request falls through to the
        // standard object or the client role.
        if (IsSelf(child) && m_Facts.nRole != 0)
        {
            SetChildId(role, m_Facts.nRole);
            return S_OK;
        }
        if (IsList() && !IsSelf(child))
        {
            if (Line(child) < 0)
                return E_INVALIDARG;
            SetChildId(role, ROLE_SYSTEM_LISTITEM);
            return S_OK;
        }
        return m_pStandard ? m_pStandard->get_accRole(child, role) : ClientRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        // The control's own state is never composed here; what follows handles the lines of a
        // list.
        if (!IsList() || IsSelf(child))
            return m_pStandard ? m_pStandard->get_accState(child, state)
                               : WindowState(child, state);
        if (!state)
            return E_POINTER;
        const int line = Line(child);
        if (line < 0)
            return E_INVALIDARG;
        LONG flags = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        // The list box has one keyboard focus for all its lines, so the selected line is reported
        // as focused, and only while the list box has the focus.
        if (line == Selected())
        {
            flags |= STATE_SYSTEM_SELECTED;
            if (::GetFocus() == m_hWnd)
                flags |= STATE_SYSTEM_FOCUSED;
        }
        RECT item{};
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // Both rectangles are in client coordinates. A line partly in view counts as visible: with
        // a client area from 0 to 100, a line from 96 to 112 is on screen, while one from 100 to
        // 116 is not.
        if (::SendMessageW(m_hWnd, LB_GETITEMRECT, line, reinterpret_cast<LPARAM>(&item)) ==
                LB_ERR ||
            item.bottom <= client.top || item.top >= client.bottom)
            flags |= STATE_SYSTEM_OFFSCREEN | STATE_SYSTEM_INVISIBLE;
        SetChildId(state, flags);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return m_pStandard ? m_pStandard->get_accHelp(child, help) : NoText(help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        return m_pStandard ? m_pStandard->get_accHelpTopic(file, child, topic) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return m_pStandard ? m_pStandard->get_accKeyboardShortcut(child, shortcut)
                           : NoText(shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        // A line can have the focus only if the list box has it and a line is selected; otherwise
        // the answer concerns the control as a whole.
        if (!IsList() || ::GetFocus() != m_hWnd || Selected() < 0)
            return m_pStandard ? m_pStandard->get_accFocus(focus) : WindowFocus(focus);
        if (!focus)
            return E_POINTER;
        SetChildId(focus, Selected() + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        if (!IsList())
            return m_pStandard ? m_pStandard->get_accSelection(selection) : NoChild(selection);
        if (!selection)
            return E_POINTER;
        ::VariantInit(selection);
        if (Selected() < 0)
            return S_FALSE;
        // From the list box's index to a child id: selected index 0 is child 1, because 0 is
        // CHILDID_SELF.
        SetChildId(selection, Selected() + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return m_pStandard ? m_pStandard->get_accDefaultAction(child, action) : NoText(action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override
    {
        return m_pStandard ? m_pStandard->accSelect(flags, child) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override
    {
        if (!IsList() || IsSelf(child))
            return m_pStandard ? m_pStandard->accLocation(left, top, width, height, child)
                               : WindowLocation(left, top, width, height, child);
        if (!left || !top || !width || !height)
            return E_POINTER;
        const int line = Line(child);
        RECT item{};
        // The line is checked first so that -1 never reaches the list box. LB_GETITEMRECT answers
        // in client coordinates while the caller expects screen ones, so the rectangle is mapped,
        // as two points, before its sides are read.
        if (line < 0 ||
            ::SendMessageW(m_hWnd, LB_GETITEMRECT, line, reinterpret_cast<LPARAM>(&item)) == LB_ERR)
            return E_INVALIDARG;
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&item), 2);
        *left = item.left;
        *top = item.top;
        *width = item.right - item.left;
        *height = item.bottom - item.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        if (!IsList())
            return m_pStandard ? m_pStandard->accNavigate(direction, start, end) : E_NOTIMPL;
        if (!end)
            return E_POINTER;
        const int count = LineCount();
        // The child id to move to; 0 means there is nothing in that direction and ends in S_FALSE.
        LONG to = 0;
        if (IsSelf(start))
        {
            // In an empty list both directions give 0. Moves from the list to its siblings are
            // left to the standard object.
            if (direction == NAVDIR_FIRSTCHILD)
                to = count > 0 ? 1 : 0;
            else if (direction == NAVDIR_LASTCHILD)
                to = count;
            else
                return m_pStandard ? m_pStandard->accNavigate(direction, start, end) : E_NOTIMPL;
        }
        else
        {
            const int line = Line(start);
            if (line < 0)
                return E_INVALIDARG;
            // `line` counts from 0 and `to` from 1, so the next id is line + 2 and the previous
            // one is `line` itself. From child 3 of 4, line is 2: next is 4, previous is 2. From
            // child 4, next would be 5 and becomes 0; from child 1, previous is 0.
            if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN)
                to = line + 2 <= count ? line + 2 : 0;
            else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP)
                to = line;
        }
        ::VariantInit(end);
        if (to == 0)
            return S_FALSE;
        SetChildId(end, to);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override
    {
        if (!IsList())
            return m_pStandard ? m_pStandard->accHitTest(x, y, child) : WindowHit(x, y, child);
        if (!child)
            return E_POINTER;
        POINT point{x, y};
        RECT client{};
        ::ScreenToClient(m_hWnd, &point);
        ::GetClientRect(m_hWnd, &client);
        // A point on the border or a scroll bar lies outside the client area and has no line, so
        // it is answered as for any other control.
        if (!::PtInRect(&client, point))
            return m_pStandard ? m_pStandard->accHitTest(x, y, child) : WindowHit(x, y, child);
        // The low word is the index of the nearest line, from 0: index 2 becomes child 3.
        const LRESULT found =
            ::SendMessageW(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
        // The high word is set when the point is below the last line.
        SetChildId(child, HIWORD(found) ? CHILDID_SELF : LOWORD(found) + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return m_pStandard ? m_pStandard->accDoDefaultAction(child) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override
    {
        // A name given in the facts is constant and still takes precedence in get_accName.
        return m_pStandard ? m_pStandard->put_accName(child, name) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return m_pStandard ? m_pStandard->put_accValue(child, value) : E_NOTIMPL;
    }

private:
    // Private, so the object cannot live on the stack or be deleted from outside; Release is the
    // way to end it.
    ~CAccessibleControl() = default;

    // The answers where the system has no object of its own, from the window itself.
    HRESULT WindowName(const VARIANT& child, BSTR* name) const
    {
        return IsSelf(child) ? ReturnText(WindowText(m_hWnd), name) : E_INVALIDARG;
    }
    // A null string with S_FALSE tells the caller that the property does not exist, and leaves
    // nothing to free.
    static HRESULT NoText(BSTR* text)
    {
        if (!text)
            return E_POINTER;
        *text = nullptr;
        return S_FALSE;
    }
    // The variant is left as VT_EMPTY, which with S_FALSE means no child.
    static HRESULT NoChild(VARIANT* child)
    {
        if (!child)
            return E_POINTER;
        ::VariantInit(child);
        return S_FALSE;
    }
    static HRESULT ClientRole(const VARIANT& child, VARIANT* role)
    {
        // `role` is not tested here because get_accRole has already refused a null one.
        if (!IsSelf(child))
            return E_INVALIDARG;
        SetChildId(role, ROLE_SYSTEM_CLIENT);
        return S_OK;
    }
    HRESULT WindowState(const VARIANT& child, VARIANT* state) const
    {
        if (!state)
            return E_POINTER;
        if (!IsSelf(child))
            return E_INVALIDARG;
        LONG flags = STATE_SYSTEM_FOCUSABLE;
        // GetFocus sees the focus of the calling thread's input queue, so the flag is meaningful
        // when the call arrives on the window's own thread.
        if (::GetFocus() == m_hWnd)
            flags |= STATE_SYSTEM_FOCUSED;
        if (!::IsWindowEnabled(m_hWnd))
            flags |= STATE_SYSTEM_UNAVAILABLE;
        if (!::IsWindowVisible(m_hWnd))
            flags |= STATE_SYSTEM_INVISIBLE;
        SetChildId(state, flags);
        return S_OK;
    }
    HRESULT WindowFocus(VARIANT* focus) const
    {
        if (!focus)
            return E_POINTER;
        if (::GetFocus() != m_hWnd)
            return NoChild(focus);
        SetChildId(focus, CHILDID_SELF);
        return S_OK;
    }
    HRESULT WindowLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                           const VARIANT& child) const
    {
        if (!left || !top || !width || !height)
            return E_POINTER;
        if (!IsSelf(child))
            return E_INVALIDARG;
        // GetWindowRect already gives screen coordinates, so no mapping is needed, unlike for the
        // lines of a list.
        RECT rect{};
        ::GetWindowRect(m_hWnd, &rect);
        *left = rect.left;
        *top = rect.top;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    }
    HRESULT WindowHit(LONG x, LONG y, VARIANT* child) const
    {
        if (!child)
            return E_POINTER;
        RECT rect{};
        ::GetWindowRect(m_hWnd, &rect);
        // PtInRect leaves out the right and bottom edges: in a window from 10 to 50, x = 49 hits
        // and x = 50 does not.
        if (!::PtInRect(&rect, POINT{x, y}))
            return NoChild(child);
        SetChildId(child, CHILDID_SELF);
        return S_OK;
    }

    bool IsList() const { return m_Facts.bListItems; }
    int LineCount() const
    {
        // A window that does not understand the message or reports an error counts as having no
        // lines, which makes Line refuse all ids.
        const LRESULT count = ::SendMessageW(m_hWnd, LB_GETCOUNT, 0, 0);
        return count == LB_ERR ? 0 : static_cast<int>(count);
    }
    int Selected() const
    {
        // -1 stands for no selection, so callers test for a negative value before adding 1 to form
        // a child id.
        const LRESULT selected = ::SendMessageW(m_hWnd, LB_GETCURSEL, 0, 0);
        return selected == LB_ERR ? -1 : static_cast<int>(selected);
    }
    // The line a child id names (child 1 is line 0); -1 for none.
    int Line(const VARIANT& child) const
    {
        // Ids come from the client and are checked against the current count: with 3 lines, 1 to 3
        // become 0 to 2, while 0 and 4 give -1.
        if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > LineCount())
            return -1;
        return child.lVal - 1;
    }
    std::wstring LineText(int line) const
    {
        const LRESULT length = ::SendMessageW(m_hWnd, LB_GETTEXTLEN, line, 0);
        if (length == LB_ERR)
            return {};
        // LB_GETTEXTLEN leaves out the terminator but LB_GETTEXT writes it, hence the extra
        // character; the resize below then drops it again.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        const LRESULT copied =
            ::SendMessageW(m_hWnd, LB_GETTEXT, line, reinterpret_cast<LPARAM>(text.data()));
        text.resize(copied == LB_ERR ? 0 : static_cast<std::size_t>(copied));
        return text;
    }

    // Starts at 1: that reference belongs to whoever called CreateAccessibleControl.
    LONG m_nReferences = 1;
    IAccessible* const m_pStandard; // nullptr: the system has none for this control
    // Not owned, and it may name a window that is already destroyed.
    const HWND m_hWnd;
    const AccessibleFacts m_Facts;
};

} // namespace

// The caller receives the first reference and must Release it. `standard` may be nullptr;
// otherwise the new object adds its own reference and the caller's remains the caller's to
// release.
IAccessible* CreateAccessibleControl(IAccessible* standard, HWND window, AccessibleFacts facts)
{
    // A COM object's life is its reference count: its Release deletes it.
    return new CAccessibleControl(standard, window, std::move(facts));
}
