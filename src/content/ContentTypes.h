#pragma once
// Enumerations and the image reference shared by the content records.
#include <cstdint>
#include <string>
#include <vector>

namespace Vell::DataContainers {

enum class DialogueType : std::int32_t { Spoken = 0, Read = 1, VocabTest = 2, Toeic_LR_Test = 3 };

enum class CharacterEmotion : std::int32_t {
    Neutral = 0,
    Annoyed = 1,
    Shocked = 2,
    Happy = 3,
    Shy = 4,
    Nervous = 5,
    Angry = 6,
    Excited = 7,
};

// An image of a scene, stored as its resource path ("Images/EP1/Office").
// Its name, by which lines refer to it, is the last path segment without
// extension ("Office").
struct ImageReference {
    std::string Path;

    std::string Name() const;
    friend bool operator==(const ImageReference&, const ImageReference&) = default;
};

// The first image whose name equals name, or null (no image).
const ImageReference* FindImage(const std::vector<ImageReference>& images, const std::string& name);

}  // namespace Vell::DataContainers
