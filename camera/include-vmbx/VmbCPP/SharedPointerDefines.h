// The helpers over Vimba X's reference-counted pointer. Unlike Vimba's
// macros they are function templates in namespace VmbCPP, found by
// argument-dependent lookup: SP_ISNULL(camera) needs no qualification, and
// code that uses only these and the pointer's own members compiles against
// the vendor's pointer as well as against ours. SP_DYN_CAST's form is ours:
// the target type as a template argument, VmbCPP::SP_DYN_CAST<Target>(sp).
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_SHAREDPOINTERDEFINES_H
#define VMBCPP_SHAREDPOINTERDEFINES_H

// The vendor's headers can map the pointer onto a pointer class of the
// user's (USER_SHARED_POINTER, with a library built for it); ours carry the
// API's own pointer only.
#if defined(USER_SHARED_POINTER)
#error "these declarations of VmbCPP have no USER_SHARED_POINTER mapping"
#endif

#include "VmbCPP/SharedPointer.h"

namespace VmbCPP {

// Makes sp the owner of rawPtr (which must come from new), dropping what it
// held.
template <class T, class T2> void SP_SET(shared_ptr<T>& sp, T2* rawPtr) { sp.reset(rawPtr); }

// Drops what sp holds.
template <class T> void SP_RESET(shared_ptr<T>& sp) { sp.reset(); }

// Whether both point to the same object (or both to none).
template <class T1, class T2> bool SP_ISEQUAL(const shared_ptr<T1>& sp1, const shared_ptr<T2>& sp2)
{
    return sp1 == sp2;
}

template <class T> bool SP_ISNULL(const shared_ptr<T>& sp) { return sp.get() == nullptr; }

// The object; valid while a pointer to it is held.
template <class T> T* SP_ACCESS(const shared_ptr<T>& sp) { return sp.get(); }

// A pointer to the same object as TTarget, or a null pointer where the
// object is not one; shares ownership with source.
template <class TTarget, class TSource>
shared_ptr<TTarget> SP_DYN_CAST(const shared_ptr<TSource>& source)
{
    return shared_ptr<TTarget>(std::dynamic_pointer_cast<TTarget>(source.m_pointer));
}

} // namespace VmbCPP

#endif // VMBCPP_SHAREDPOINTERDEFINES_H
