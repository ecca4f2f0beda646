#include "platform/windows/drop_target_windows.h"

#include <atomic>
#include <new>
#include <string>
#include <vector>

#include <windows.h>

#include <ole2.h>
#include <oleidl.h>
#include <shellapi.h>

#include "core/island/placement.h"
#include "core/text/utf16.h"

namespace orvane {
namespace {

// A storage medium that GetData filled; released when it goes out of scope.
class StorageMedium {
 public:
  StorageMedium() = default;
  StorageMedium(const StorageMedium&) = delete;
  StorageMedium& operator=(const StorageMedium&) = delete;
  ~StorageMedium() {
    if (owned_) ReleaseStgMedium(&medium_);
  }
  STGMEDIUM* slot() { return &medium_; }
  void take() { owned_ = true; }
  const STGMEDIUM& get() const { return medium_; }

 private:
  STGMEDIUM medium_{};
  bool owned_ = false;
};

DWORD effect_value(DropEffect effect) {
  return effect == DropEffect::Copy ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void report(DWORD* slot, DropEffect effect) {
  if (slot != nullptr) *slot = effect_value(effect);
}

// The COM face of the drop target: reference counting, the two interfaces,
// and the four drag steps handed to the state machine. OLE calls it on the
// registering thread only.
class OleDropTarget final : public IDropTarget {
 public:
  explicit OleDropTarget(Shell& shell) : drag_(shell) {}
  OleDropTarget(const OleDropTarget&) = delete;
  OleDropTarget& operator=(const OleDropTarget&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The identifier arrives as a pointer in the COM ABI and a caller may hand
    // over a null one; the volatile copy keeps the compiler from assuming a
    // reference is never null.
    const IID* volatile identifier = &riid;
    if (identifier == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
      *object = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    report(effect, drag_.drag_enter(read_drop_paths(data)));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    report(effect, drag_.drag_over());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    drag_.drag_leave();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    report(effect, drag_.drop([data] { return read_drop_paths(data); }));
    return S_OK;
  }

 private:
  ~OleDropTarget() = default;

  std::atomic<ULONG> references_{1};
  DropTarget drag_;
};

// The thread's one drop target, made on first use; the slot's reference is
// given back when the thread ends (OLE keeps its own while windows stay
// registered).
class DropTargetSlot {
 public:
  DropTargetSlot() = default;
  DropTargetSlot(const DropTargetSlot&) = delete;
  DropTargetSlot& operator=(const DropTargetSlot&) = delete;
  ~DropTargetSlot() {
    if (target_ != nullptr) target_->Release();
  }
  IDropTarget* get(Shell& shell) {
    if (target_ == nullptr) target_ = new OleDropTarget(shell);
    return target_;
  }

 private:
  OleDropTarget* target_ = nullptr;
};

thread_local DropTargetSlot DROP_TARGET;

// EnumChildWindows visits every descendant; keep going to the last one.
BOOL CALLBACK collect_child_window(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

}  // namespace

DropPaths read_drop_paths(IDataObject* data) {
  if (data == nullptr) return std::nullopt;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  StorageMedium medium;
  if (FAILED(data->GetData(&format, medium.slot()))) return std::nullopt;
  medium.take();
  if (medium.get().tymed != TYMED_HGLOBAL || medium.get().hGlobal == nullptr) return std::nullopt;
  const auto drop = static_cast<HDROP>(medium.get().hGlobal);
  try {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
      const UINT length = DragQueryFileW(drop, index, nullptr, 0);
      std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
      const UINT copied = DragQueryFileW(drop, index, buffer.data(), length + 1);
      const UINT used = copied < length ? copied : length;
      std::u16string units(buffer.begin(), buffer.begin() + used);
      paths.push_back(utf8_from_utf16_lossy(units));
    }
    return paths;
  } catch (const std::bad_alloc&) {
    // A list too large to hold: treated like no list, never thrown into OLE.
    return std::nullopt;
  }
}

void register_drop_target(Shell& shell, void* island_window) {
  if (!shell.has_window(ISLAND_LABEL) || island_window == nullptr) return;
  std::vector<HWND> children;
  EnumChildWindows(static_cast<HWND>(island_window), collect_child_window,
                   reinterpret_cast<LPARAM>(&children));
  IDropTarget* target = DROP_TARGET.get(shell);
  // Revoking first replaces the webview's own target, and a registration of
  // ours from an earlier press.
  for (HWND child : children) {
    (void)RevokeDragDrop(child);
    (void)RegisterDragDrop(child, target);
  }
}

}  // namespace orvane
