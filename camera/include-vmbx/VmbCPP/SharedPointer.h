// Vimba X's reference-counted pointer. The vendor's pointer is a class of its
// own (not std::shared_ptr); this one has the same surface, with a
// std::shared_ptr inside. Copies may be made and dropped on different threads
// at once; one pointer object is not to be written by two threads at once.
// Written by us; a header of the vendor's own can take this file's place.

#ifndef VMBCPP_SHAREDPOINTER_H
#define VMBCPP_SHAREDPOINTER_H

#include <memory>
#include <utility>

namespace VmbCPP {

template <class T> class shared_ptr {
public:
    shared_ptr() = default;

    // Takes ownership of pObject, which must come from new.
    template <class T2>
    explicit shared_ptr(T2* pObject)
        : m_pointer(pObject)
    { }

    shared_ptr(const shared_ptr& other) = default;

    template <class T2>
    shared_ptr(const shared_ptr<T2>& other) // NOLINT(google-explicit-constructor)
        : m_pointer(other.m_pointer)
    { }

    shared_ptr& operator=(const shared_ptr& other) = default;

    template <class T2> shared_ptr& operator=(const shared_ptr<T2>& other)
    {
        m_pointer = other.m_pointer;
        return *this;
    }

    ~shared_ptr() = default;

    void reset() { m_pointer.reset(); }

    template <class T2> void reset(T2* pObject) { m_pointer.reset(pObject); }

    T* get() const { return m_pointer.get(); }
    T& operator*() const { return *m_pointer; }
    T* operator->() const { return m_pointer.get(); }

    long use_count() const { return m_pointer.use_count(); }
    bool unique() const { return m_pointer.use_count() == 1; }

    explicit operator bool() const { return m_pointer != nullptr; }

    void swap(shared_ptr& other) { m_pointer.swap(other.m_pointer); }

private:
    template <class T2> friend class shared_ptr;

    template <class TTarget, class TSource>
    friend shared_ptr<TTarget> SP_DYN_CAST(const shared_ptr<TSource>& source);

    explicit shared_ptr(std::shared_ptr<T> pointer)
        : m_pointer(std::move(pointer))
    { }

    std::shared_ptr<T> m_pointer;
};

template <class T1, class T2> bool operator==(const shared_ptr<T1>& a, const shared_ptr<T2>& b)
{
    return a.get() == b.get();
}

template <class T1, class T2> bool operator!=(const shared_ptr<T1>& a, const shared_ptr<T2>& b)
{
    return a.get() != b.get();
}

} // namespace VmbCPP

#endif // VMBCPP_SHAREDPOINTER_H
