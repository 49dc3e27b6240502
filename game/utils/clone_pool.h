// ClonePool: clones of templates by kind, the one pool behind the fruit, obstacle, splash and effect
// pools. Each template record names its kind and its object (a component or a game object); filling
// makes `perType` deactivated clones of every template under the given parent (the pool's transform).
// A request hands out the first clone of its kind that is not active in the hierarchy, growing by one
// clone of the kind's first template when all are in use; a kind without a template gives nothing. It
// never shrinks.
//
//   ClonePool<FruitElement, &FruitElement::fruitType, &FruitElement::fruit> fruits;
//
// A hook called with each new clone's record and object fills in what a pool's records add.
#pragma once

#include <map>
#include <vector>

#include "engine/log/assert.h"
#include "engine/object/game_object.h"
#include "engine/scene/runtime.h"

namespace pulpline {

class Transform;
struct Vector3;

namespace clone_pool_detail {
template <class M>
struct MemberType;
template <class C, class T>
struct MemberType<T C::*> {
    using type = T;
};
inline GameObject* ObjectOf(GameObject* g) { return g; }
inline GameObject* ObjectOf(Component* c) { return c->gameObject(); }
struct NoHook {
    template <class Record, class Item>
    void operator()(Record&, Item&) const {}
};
}  // namespace clone_pool_detail

// Moves a handed-out clone under `parent`, keeping its world pose, puts it at the parent's origin, turns
// it to `worldEuler` (degrees) when given and switches it on.
void HandOutClone(GameObject& clone, Transform* parent, const Vector3* worldEuler);

template <class Record, auto TypeField, auto ItemField>
class ClonePool {
  public:
    using Type = typename clone_pool_detail::MemberType<decltype(TypeField)>::type;

    ClonePool() = default;
    // A copy (a pool component instantiated) starts empty: the clones belong to the original.
    ClonePool(const ClonePool&) {}
    ClonePool& operator=(const ClonePool&) {
        spawned_.clear();
        filled_ = false;
        return *this;
    }

    // Fills the pool once; later calls change nothing.
    template <class Hook = clone_pool_detail::NoHook>
    void Fill(const std::vector<Record>& templates, int perType, Transform* parent, Hook hook = {}) {
        if (filled_) return;
        filled_ = true;
        spawned_.clear();
        for (const Record& t : templates) {
            PULPLINE_ASSERT(!spawned_.count(t.*TypeField), "a pool's templates name each kind once");
            std::vector<Record> clones;
            for (int i = 0; i < perType; ++i) {
                Record r = MakeClone(t, parent, hook);
                if (r.*ItemField) clones.push_back(r);
            }
            spawned_[t.*TypeField] = std::move(clones);
        }
    }

    // The record of a free clone of `type` (still off and where it was), or null. It stays valid until
    // the pool next grows.
    template <class Hook = clone_pool_detail::NoHook>
    Record* Request(Type type, const std::vector<Record>& templates, Transform* parent, Hook hook = {}) {
        PULPLINE_ASSERT(filled_, "a pool was asked for a clone before it was filled");
        auto it = spawned_.find(type);
        if (it == spawned_.end()) return nullptr;
        std::vector<Record>& clones = it->second;
        for (Record& r : clones) {
            auto* item = (r.*ItemField).get();
            if (item && !clone_pool_detail::ObjectOf(item)->activeInHierarchy()) return &r;
        }
        for (const Record& t : templates) {
            if (t.*TypeField != type) continue;
            Record grown = MakeClone(t, parent, hook);
            if (!(grown.*ItemField)) return nullptr;
            clones.push_back(grown);
            return &clones.back();
        }
        return nullptr;
    }

    // The clones of one kind in creation order; null for a kind without a template.
    const std::vector<Record>* spawned(Type type) const {
        auto it = spawned_.find(type);
        return it == spawned_.end() ? nullptr : &it->second;
    }
    bool filled() const { return filled_; }

  private:
    template <class Hook>
    static Record MakeClone(const Record& original, Transform* parent, Hook& hook) {
        Record record;
        record.*TypeField = original.*TypeField;
        const auto* source = (original.*ItemField).get();
        if (!source) return record;
        auto* clone = Instantiate(*source, parent);
        if (!clone) return record;
        clone_pool_detail::ObjectOf(clone)->SetActive(false);
        record.*ItemField = clone;
        hook(record, *clone);
        return record;
    }

    std::map<Type, std::vector<Record>> spawned_;
    bool filled_ = false;
};

}  // namespace pulpline
