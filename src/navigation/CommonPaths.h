/*
 * Gathers resource path and scene name constants in one place, and maps a transition choice to the
 * path of its template.
 */
#pragma once
// Fixed resource paths and the scene transitions a LoadScene button can name.
#include <string>

namespace Vell::GameControllers {

// The numbers are written out, so a value stored or passed as an integer keeps its meaning when
// entries are reordered.
enum class SceneTransitionPath { CollapseBlack = 0, FadeWhite = 1 };

// Entries that end in a slash are prefixes to be completed with a name; the others are whole
// paths.
struct CommonPaths {
    static constexpr const char* MINIGAME_PATH = "Minigames/";
    static constexpr const char* TRANSITION_PATH = "Prefabs/Scene Transitions/";
    static constexpr const char* ESSENTIAL_PATH = "Prefabs/Essential/";
    static constexpr const char* AUDIO_PATH = "Audio/";
    static constexpr const char* DIALOGUE_PATH = "Audio/Dialogue/";
    static constexpr const char* AUDIO_SFX_PATH = "Audio/SFX/";
    static constexpr const char* AUDIO_BGM_PATH = "Audio/BGM/";
    static constexpr const char* AUDIO_DLC_PATH = "Audio/DLC/";
    static constexpr const char* UserDataResourcePath = "JsonFiles/userData";
    static constexpr const char* ChallengeDetailsResourcePath = "JsonFiles/challengeDetails";
    static constexpr const char* GLOBAL_GAMECONTROLLER = "Prefabs/Essential/Game Controller";
    // The two transition paths spell out their folder instead of building on TRANSITION_PATH, so a
    // change of folder has to be made in each of them.
    static constexpr const char* SCENE_TRANSITION_COLLAPSE_BLACK =
        "Prefabs/Scene Transitions/Bottom_Top_Squish/trans_collapse_black";
    static constexpr const char* SCENE_TRANSITION_FADE_WHITE = "Prefabs/Scene Transitions/Fade White/trans_fade_white";

    // CollapseBlack and FadeWhite give their template paths; any other value "none".
    static std::string ResolveTransitionPath(SceneTransitionPath path) {
        switch (path) {
            case SceneTransitionPath::CollapseBlack: return SCENE_TRANSITION_COLLAPSE_BLACK;
            case SceneTransitionPath::FadeWhite: return SCENE_TRANSITION_FADE_WHITE;
        }
        // Reached only by a value outside the enumerators, such as 2 cast from an integer. The
        // result is then the text "none", not an empty string, so callers must compare with that.
        return "none";
    }
};

// Scene names the app itself asks for.
struct SceneNames {
    static constexpr const char* Start = "Start";
    static constexpr const char* Review = "Review";
    static constexpr const char* ReviewOld = "Review_Old";
    static constexpr const char* EpisodeUnlocked = "EpisodeUnlocked";
};

}  // namespace Vell::GameControllers
