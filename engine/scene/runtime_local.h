// RuntimeLocal<T>: a class-wide value with one copy per runtime, for what a singleton keeps in a
// static (its registered instance). One runtime at a time needs nothing more than a static; a runtime
// run inside another's frame (NestedRuntime) must neither see nor overwrite the outer one's. Every
// switch of the current runtime (Runtime::Swap) parks each slot's value under the runtime leaving and
// loads the one of the runtime coming in (a default value the first time).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace pulpline {

class Runtime;

class RuntimeLocalSlot {
  public:
    RuntimeLocalSlot();
    virtual ~RuntimeLocalSlot();
    RuntimeLocalSlot(const RuntimeLocalSlot&) = delete;
    RuntimeLocalSlot& operator=(const RuntimeLocalSlot&) = delete;

    // Every slot: park the values under `from`, load those of `to`.
    static void SwitchAll(const Runtime* from, const Runtime* to);
    // Every slot: forget what was parked under `runtime` (it is gone).
    static void DropAll(const Runtime* runtime);

  protected:
    virtual void Switch(const Runtime* from, const Runtime* to) = 0;
    virtual void Drop(const Runtime* runtime) = 0;
};

template <class T>
class RuntimeLocal final : public RuntimeLocalSlot {
  public:
    RuntimeLocal() = default;
    explicit RuntimeLocal(T initial) : initial_(initial), value_(std::move(initial)) {}

    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

  private:
    void Switch(const Runtime* from, const Runtime* to) override {
        parked_.emplace_back(from, std::move(value_));
        value_ = initial_;
        for (std::size_t i = 0; i < parked_.size(); ++i)
            if (parked_[i].first == to) {
                value_ = std::move(parked_[i].second);
                parked_.erase(parked_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    void Drop(const Runtime* runtime) override {
        for (std::size_t i = parked_.size(); i-- > 0;)
            if (parked_[i].first == runtime) parked_.erase(parked_.begin() + static_cast<std::ptrdiff_t>(i));
    }

    T initial_{};
    T value_{};
    std::vector<std::pair<const Runtime*, T>> parked_;
};

}  // namespace pulpline
