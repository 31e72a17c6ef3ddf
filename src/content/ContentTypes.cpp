/*
 * Derives an image's short name from its resource path and finds images by that name.
 */
#include "content/ContentTypes.h"

namespace Vell::DataContainers {

std::string ImageReference::Name() const {
    std::string name = Path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    // A dot at index 0 is kept, so ".hidden" stays whole, while "a.b.png" becomes "a.b".
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

const ImageReference* FindImage(const std::vector<ImageReference>& images, const std::string& name) {
    for (const auto& image : images) {
        if (image.Name() == name) return &image;
    }
    return nullptr;
}

}  // namespace Vell::DataContainers
