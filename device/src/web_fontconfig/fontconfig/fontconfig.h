// The web build's font matching: the few fontconfig calls the font service (fonts.cpp) makes,
// answered from the two faces the site brings (web_fontconfig.cpp). A browser has no fontconfig
// and no font folders; the site's module file system holds the subset faces in /fonts.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char FcChar8;
typedef unsigned int FcChar32;
typedef int FcBool;
typedef struct WebFcConfig FcConfig;
typedef struct WebFcPattern FcPattern;
typedef struct WebFcCharSet FcCharSet;
typedef enum { FcResultMatch, FcResultNoMatch, FcResultTypeMismatch, FcResultNoId, FcResultOutOfMemory } FcResult;
typedef enum { FcMatchPattern, FcMatchFont, FcMatchScan } FcMatchKind;

#define FcFalse 0
#define FcTrue 1

#define FC_FAMILY "family"
#define FC_LANG "lang"
#define FC_WEIGHT "weight"
#define FC_SLANT "slant"
#define FC_INDEX "index"
#define FC_EMBOLDEN "embolden"
#define FC_CHARSET "charset"
#define FC_FILE "file"

#define FC_WEIGHT_REGULAR 80
#define FC_WEIGHT_DEMIBOLD 180
#define FC_WEIGHT_BOLD 200
#define FC_SLANT_ROMAN 0

FcConfig* FcInitLoadConfigAndFonts(void);
void FcConfigDestroy(FcConfig* config);
FcPattern* FcPatternCreate(void);
void FcPatternDestroy(FcPattern* pattern);
FcBool FcPatternAddString(FcPattern* pattern, const char* object, const FcChar8* value);
FcBool FcPatternAddInteger(FcPattern* pattern, const char* object, int value);
FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind);
void FcDefaultSubstitute(FcPattern* pattern);
FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result);
FcResult FcPatternGetInteger(const FcPattern* pattern, const char* object, int n, int* value);
FcResult FcPatternGetBool(const FcPattern* pattern, const char* object, int n, FcBool* value);
FcResult FcPatternGetString(const FcPattern* pattern, const char* object, int n, FcChar8** value);
FcResult FcPatternGetCharSet(const FcPattern* pattern, const char* object, int n, FcCharSet** value);
FcBool FcCharSetHasChar(const FcCharSet* set, FcChar32 character);
int FcStrCmpIgnoreCase(const FcChar8* a, const FcChar8* b);

#ifdef __cplusplus
}
#endif
