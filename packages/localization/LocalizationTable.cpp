/*
 * Keeps the language list and the loaded words in one shared state and answers lookups from it.
 * Each public call except Reload goes through EnsureReady first, which reads the list, picks the
 * current language and loads the words needed. A lookup tries the current language, then the first
 * one, then falls back to the key itself. SetLanguage, NextLanguage and PreviousLanguage change
 * the language through Switch, which loads and stores before it tells the listeners.
 */
#include "packages/localization/LocalizationTable.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"

namespace localization {

namespace {
// `loaded` means a read was tried, not that it succeeded; after a failed read `words` stays empty.
struct Language {
    std::string name;
    std::string code;
    std::string file;
    std::unordered_map<std::string, std::string> words;
    bool loaded = false;
};

// `names` repeats the language names in list order so Languages() can return a reference.
// `current` indexes `languages`, which EnsureReady never leaves empty. `warned` holds plain keys
// and "language/key" entries, so each warning is logged once.
struct State {
    bool ready = false;
    std::vector<Language> languages;
    std::vector<std::string> names;
    int current = 0;
    std::unordered_set<std::string> warned;
};
State& S() {
    static State s;
    return s;
}


void LoadWords(Language& l) {
    if (l.loaded) return;
    // Set before reading, so a missing or malformed file is not read again at every switch.
    l.loaded = true;
    nlohmann::json doc;
    if (!engine::Resources::ReadJson(l.file, doc)) return;
    if (!doc.is_object() || !doc.contains("words") || !doc["words"].is_object()) {
        engine::Log::Error(l.file, ".json: expected {\"words\": {\"key\": \"text\", ...}}");
        return;
    }
    for (const auto& [key, text] : doc["words"].items()) {
        if (!text.is_string()) {
            engine::Log::Error(l.file, ".json: the text of \"", key, "\" is not a text; skipped");
            continue;
        }
        l.words[key] = text.get<std::string>();
    }
}

// The language part of LANG-style variables ("ru_RU.UTF-8" → "ru").
std::string SystemCode() {
    // The first variable that is set and not empty decides; the later ones are then not looked at.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s(v);
        // Without a separator the cut is npos and the whole value is kept: "pt_BR.UTF-8" gives
        // "pt", "C" stays "C".
        const auto cut = s.find_first_of("_.@");
        return s.substr(0, cut);
    }
    return {};
}

void EnsureReady() {
    State& s = S();
    if (s.ready) return;
    s.ready = true;
    nlohmann::json doc;
    if (engine::Resources::ReadJson(LocalizationTable::kLanguagesPath, doc)) {
        if (!doc.is_object() || !doc.contains("languages") || !doc["languages"].is_array()) {
            engine::Log::Error(LocalizationTable::kLanguagesPath, ".json: expected {\"languages\": [...]}");
        } else {
            for (const auto& e : doc["languages"]) {
                Language l;
                if (e.is_object()) {
                    if (e.contains("name") && e["name"].is_string()) l.name = e["name"].get<std::string>();
                    if (e.contains("code") && e["code"].is_string()) l.code = e["code"].get<std::string>();
                    if (e.contains("file") && e["file"].is_string()) l.file = e["file"].get<std::string>();
                }
                // A missing code is accepted: such a language can still be chosen by name, but the
                // system language never matches it.
                if (l.name.empty() || l.file.empty()) {
                    engine::Log::Error(LocalizationTable::kLanguagesPath, ".json: a language needs a name and a file: ", e.dump());
                    continue;
                }
                s.languages.push_back(std::move(l));
            }
        }
    }
    if (s.languages.empty()) {
        engine::Log::Error("LocalizationTable: no languages; every text reads as its key");
        // Marked as loaded so LoadWords does not look for a file. With this entry the list is
        // never empty, which the front() calls and the modulo below rely on.
        s.languages.push_back({"English", "en", "", {}, true});
    }
    for (const Language& l : s.languages) s.names.push_back(l.name);

    s.current = 0;
    engine::PreferenceStore& store = engine::PreferenceStore::Default();
    bool chosen = false;
    if (store.HasKey(LocalizationTable::kSaveKey)) {
        const std::string saved = store.GetString(LocalizationTable::kSaveKey);
        for (std::size_t i = 0; i < s.languages.size(); ++i)
            if (s.languages[i].name == saved) {
                s.current = static_cast<int>(i);
                chosen = true;
            }
        if (!chosen) engine::Log::Warning("LocalizationTable: stored language \"", saved, "\" is not listed; ", s.names.front(), " used");
    }
    // Reached with no stored choice or one that is no longer listed. The result is not stored, so
    // the system language is consulted again on the next run until Switch saves a choice.
    if (!chosen) {
        const std::string code = SystemCode();
        for (std::size_t i = 0; i < s.languages.size(); ++i)
            if (!code.empty() && s.languages[i].code == code) {
                s.current = static_cast<int>(i);
                break;
            }
    }
    // The first language is needed whatever the current one is, as it defines the keys and
    // supplies missing texts. When both are the same, the second call returns at once.
    LoadWords(s.languages.front());
    LoadWords(s.languages[s.current]);
}

// Needs EnsureReady to have run and an index inside the list. Listeners are called last because
// they read texts back at once and must find the new words loaded.
void Switch(int index) {
    State& s = S();
    s.current = index;
    LoadWords(s.languages[index]);
    engine::PreferenceStore::Default().SetString(LocalizationTable::kSaveKey, s.languages[index].name);
    LocalizationTable::languageChanged.Invoke();
}
} // namespace

std::string LocalizationTable::GetText(const std::string& key) {
    EnsureReady();
    State& s = S();
    const Language& base = s.languages.front();
    const Language& cur = s.languages[s.current];
    if (auto it = cur.words.find(key); it != cur.words.end()) return it->second;
    auto bit = base.words.find(key);
    if (bit == base.words.end()) {
        if (s.warned.insert(key).second) engine::Log::Warning("LocalizationTable: undefined word key \"", key, "\"");
        return key;
    }
    // The language name is part of the entry, so the same key missing in two languages is reported
    // for each.
    if (s.warned.insert(cur.name + "/" + key).second)
        engine::Log::Warning("LocalizationTable: ", cur.name, " has no text for \"", key, "\"; ", base.name, " shown");
    return bit->second;
}

bool LocalizationTable::IsDefined(const std::string& key) {
    EnsureReady();
    return S().languages.front().words.count(key) > 0;
}

const std::vector<std::string>& LocalizationTable::Languages() {
    EnsureReady();
    return S().names;
}

const std::string& LocalizationTable::CurrentLanguage() {
    EnsureReady();
    return S().languages[S().current].name;
}

const std::string& LocalizationTable::CurrentCode() {
    EnsureReady();
    const std::string& c = S().languages[S().current].code;
    return c;
}

bool LocalizationTable::SetLanguage(const std::string& name) {
    EnsureReady();
    State& s = S();
    for (std::size_t i = 0; i < s.languages.size(); ++i)
        if (s.languages[i].name == name) {
            Switch(static_cast<int>(i));
            return true;
        }
    engine::Log::Warning("LocalizationTable: no language \"", name, "\"");
    return false;
}

void LocalizationTable::NextLanguage() {
    EnsureReady();
    const int n = static_cast<int>(S().languages.size());
    Switch((S().current + 1) % n);
}

void LocalizationTable::PreviousLanguage() {
    EnsureReady();
    const int n = static_cast<int>(S().languages.size());
    // Adding n keeps the left side from going negative: with 3 languages, index 0 gives (0 + 3 -
    // 1) % 3 = 2.
    Switch((S().current + n - 1) % n);
}

// Raises no languageChanged, so shown texts stay until refreshed. References from CurrentLanguage
// or CurrentCode must not be kept across this call.
void LocalizationTable::Reload() { S() = State{}; }

} // namespace localization
