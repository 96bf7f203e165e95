// The camera API's reference-counted pointer. The vendor's pointer is a class
// of its own; this one has the same surface, with a std::shared_ptr inside.
// Copies may be made and dropped on different threads at once; one pointer
// object is not to be written by two threads at once.

#ifndef AVT_VMBAPI_SHAREDPOINTER_H
#define AVT_VMBAPI_SHAREDPOINTER_H

#include <memory>

namespace AVT {
namespace VmbAPI {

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
    friend shared_ptr<TTarget> dynamic_pointer_cast(const shared_ptr<TSource>& source);

    explicit shared_ptr(std::shared_ptr<T> pointer)
        : m_pointer(std::move(pointer))
    { }

    std::shared_ptr<T> m_pointer;
};

template <class TTarget, class TSource>
shared_ptr<TTarget> dynamic_pointer_cast(const shared_ptr<TSource>& source)
{
    return shared_ptr<TTarget>(std::dynamic_pointer_cast<TTarget>(source.m_pointer));
}

template <class T1, class T2> bool operator==(const shared_ptr<T1>& a, const shared_ptr<T2>& b)
{
    return a.get() == b.get();
}

template <class T1, class T2> bool operator!=(const shared_ptr<T1>& a, const shared_ptr<T2>& b)
{
    return a.get() != b.get();
}

} // namespace VmbAPI
} // namespace AVT

#endif // AVT_VMBAPI_SHAREDPOINTER_H
