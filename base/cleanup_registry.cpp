#include "base/cleanup_registry.h"

#include <filesystem>
#include <mutex>
#include <set>

namespace morvik::base {

namespace {

// Another thread may be adding a file to a directory while it is removed: a few passes.
constexpr int kRemovalPasses = 3;

struct Registry {
    std::mutex mutex;
    std::multiset<std::string> paths;
};

// Never destroyed: the signal thread may use it while static destructors run.
Registry& TheRegistry() {
    static auto* registry = new Registry;
    return *registry;
}

std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

}  // namespace

void RegisterForCleanup(const std::string& path) {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    registry.paths.insert(Absolute(path));
}

void UnregisterFromCleanup(const std::string& path) {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    const auto found = registry.paths.find(Absolute(path));
    if (found != registry.paths.end()) {
        registry.paths.erase(found);
    }
}

void RemoveRegisteredForCleanup() {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    for (const std::string& path : registry.paths) {
        for (int pass = 0; pass < kRemovalPasses; ++pass) {
            std::error_code error;
            std::filesystem::remove_all(path, error);
            if (!error) {
                break;
            }
        }
    }
    registry.paths.clear();
}

}  // namespace morvik::base
