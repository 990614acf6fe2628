// The web build's font matching (web_fontconfig/fontconfig/fontconfig.h): the site brings the
// two faces the desktop's font service ends up with, WenQuanYi Micro Hei for Chinese and DejaVu
// Sans (regular and bold) for Latin, subset by tools/web.sh and kept in /fonts of the module's
// file system. A pattern asking for Simplified Chinese matches the Chinese face, any other the
// Latin one, as fontconfig matches them on a desktop that has only these faces: the Chinese face
// has no bold of its own and is emboldened, the Latin face has its bold cut.
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <string>

struct WebFcConfig {};

struct WebFcCharSet {
    bool chinese = false;  // the Chinese face: every character of the subset; else Latin and symbols
};

struct WebFcPattern {
    std::string lang;
    int weight = FC_WEIGHT_REGULAR;
    // Filled in for a match.
    std::string file, family;
    bool embolden = false;
    WebFcCharSet charset;
};

namespace {

// The first CJK block: a face without Chinese has nothing from here on.
constexpr FcChar32 kFirstCjk = 0x2E80;

bool IsChinese(const std::string& lang) {
    std::string lowered;
    for (char c : lang) lowered.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lowered.rfind("zh", 0) == 0;
}

}  // namespace

extern "C" {

FcConfig* FcInitLoadConfigAndFonts() { return new WebFcConfig; }
void FcConfigDestroy(FcConfig* config) { delete config; }
FcPattern* FcPatternCreate() { return new WebFcPattern; }
void FcPatternDestroy(FcPattern* pattern) { delete pattern; }

FcBool FcPatternAddString(FcPattern* pattern, const char* object, const FcChar8* value) {
    if (std::string(object) == FC_LANG) pattern->lang = reinterpret_cast<const char*>(value);
    return FcTrue;
}

FcBool FcPatternAddInteger(FcPattern* pattern, const char* object, int value) {
    if (std::string(object) == FC_WEIGHT) pattern->weight = value;
    return FcTrue;
}

FcBool FcConfigSubstitute(FcConfig*, FcPattern*, FcMatchKind) { return FcTrue; }
void FcDefaultSubstitute(FcPattern*) {}

FcPattern* FcFontMatch(FcConfig*, FcPattern* pattern, FcResult* result) {
    auto* match = new WebFcPattern(*pattern);
    const bool bold = pattern->weight >= FC_WEIGHT_DEMIBOLD;
    if (IsChinese(pattern->lang)) {
        match->file = "/fonts/chinese.ttf";
        match->family = "WenQuanYi Micro Hei";
        match->embolden = bold;
        match->charset.chinese = true;
    } else {
        match->file = bold ? "/fonts/latin-bold.ttf" : "/fonts/latin.ttf";
        match->family = "DejaVu Sans";
    }
    match->weight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    *result = FcResultMatch;
    return match;
}

FcResult FcPatternGetInteger(const FcPattern* pattern, const char* object, int n, int* value) {
    const std::string name = object;
    if (n != 0) return FcResultNoId;
    if (name == FC_INDEX) *value = 0;
    else if (name == FC_WEIGHT) *value = pattern->weight;
    else return FcResultNoMatch;
    return FcResultMatch;
}

FcResult FcPatternGetBool(const FcPattern* pattern, const char* object, int n, FcBool* value) {
    if (n != 0 || std::string(object) != FC_EMBOLDEN || pattern->file.empty()) return FcResultNoMatch;
    *value = pattern->embolden ? FcTrue : FcFalse;
    return FcResultMatch;
}

FcResult FcPatternGetString(const FcPattern* pattern, const char* object, int n, FcChar8** value) {
    const std::string name = object;
    const std::string* text = name == FC_FILE ? &pattern->file : name == FC_FAMILY ? &pattern->family : nullptr;
    if (!text || text->empty()) return FcResultNoMatch;
    if (n != 0) return FcResultNoId;
    *value = reinterpret_cast<FcChar8*>(const_cast<char*>(text->c_str()));
    return FcResultMatch;
}

FcResult FcPatternGetCharSet(const FcPattern* pattern, const char* object, int n, FcCharSet** value) {
    if (n != 0 || std::string(object) != FC_CHARSET || pattern->file.empty()) return FcResultNoMatch;
    *value = const_cast<FcCharSet*>(&pattern->charset);
    return FcResultMatch;
}

FcBool FcCharSetHasChar(const FcCharSet* set, FcChar32 character) {
    return set->chinese || character < kFirstCjk ? FcTrue : FcFalse;
}

int FcStrCmpIgnoreCase(const FcChar8* a, const FcChar8* b) {
    for (;; ++a, ++b) {
        const int x = std::tolower(*a), y = std::tolower(*b);
        if (x != y || x == 0) return x - y;
    }
}

}  // extern "C"
