/*
 * Quarnel ZK350 printer-driver module: the host's only header.
 *
 * A host loads Quarnel_ZK350.so (dlopen), finds the 32 exports below by name and
 * calls them on one thread. Every record that crosses the boundary is laid out
 * byte for byte as the module stores and exchanges it (little-endian, natural
 * alignment, explicit padding); the asserts at the end of this file pin them.
 *
 * Conventions:
 *  - Booleans and bytes are uint8_t (any non-zero value is true on input).
 *  - Texts are length-prefixed strings: a length byte, then that many bytes
 *    (the field's capacity bounds the length). They are passed by address.
 *  - Plugin_SpoolPrintJob alone takes a NUL-terminated text (NULL = empty).
 *  - Bitmaps travel as ZkBitmap pointers (see below).
 */
#ifndef ZK350_PLUGIN_H
#define ZK350_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define ZK350_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ZK350_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#if defined(ZK350_BUILDING_MODULE)
#define ZK350_API __attribute__((visibility("default")))
#else
#define ZK350_API
#endif

/* ---------------------------------------------------------------- bitmaps */

/*
 * A bitmap handle is a ZkBitmap pointer; NULL stands for "no bitmap".
 * Rows are stored top row first, Stride bytes apart, in the byte order of a
 * device-independent bitmap: B, G, R for 24 bits; B, G, R and a fourth byte
 * for 32 bits (the mode byte of ink-coded pixels). 1, 4 and 8 bits a pixel
 * index Palette, whose entries are 0x00RRGGBB.
 *
 * Bitmaps the host passes in stay the host's: the module reads them during the
 * call and keeps no pointer. Bitmaps the module hands out carry Release; the
 * host calls bmp->Release(bmp) once when it is done with them.
 */
typedef struct ZkBitmap {
    uint32_t StructSize; /* sizeof(ZkBitmap) */
    int32_t Width;
    int32_t Height;
    int32_t BitsPerPixel; /* 1, 4, 8, 24 or 32 */
    int32_t Stride;       /* bytes from one row to the next */
    uint8_t* Pixels;
    const uint32_t* Palette;
    int32_t PaletteCount;
    void (*Release)(struct ZkBitmap* Bitmap);
    void* OwnerContext;
} ZkBitmap;

/* ---------------------------------------------------------------- records */

/* Black-generation record (40 bytes). */
typedef struct TGcrSettings {
    double BeginAt;
    double Smoothing;
    double FullAt;
    double Effect;
    int32_t InkLimit; /* 255..1020 = 100..400 % */
    int32_t Mode;     /* 1 black generation, 0 under colour removal */
} TGcrSettings;

/* One hue sector of a GMA set (120 bytes). */
typedef struct TGMAHueSector {
    double Angle;        /* radians */
    int32_t Color;       /* red in the lowest byte, then green, then blue */
    uint8_t Name[28];    /* string[27] */
    double Params[10];
} TGMAHueSector;

/* Gamut-mapping parameter set (1552 bytes). */
typedef struct TGMASettings {
    uint8_t Desc[41];    /* string[40] */
    uint8_t Pad41[3];
    int32_t RenderingIntent; /* RI# */
    int32_t Method;          /* M#: 1 K Clip, else the default method */
    uint8_t Pad52[4];
    double Global[6];        /* GMA items 0..5 */
    TGMAHueSector Sectors[12];
    uint8_t Disabled;        /* DISSABLED */
    uint8_t Pad1545[7];
} TGMASettings;

/* The driver settings block (2248 bytes). */
typedef struct TPluginSettings {
    int32_t BlockSize;         /* always 2248 */
    uint8_t ModuleName[21];    /* string[20] */
    uint8_t Unidirectional;
    uint8_t CutSheet;
    uint8_t Pad27[1];
    int32_t RollWidthIndex;    /* 0..5: 24, 36, 42, 50, 54, 60 inch */
    uint8_t RollMedia;
    uint8_t ReservedByte;
    uint8_t ProfilePath[256];  /* string[255] */
    uint8_t Pad290[6];
    TGcrSettings Gcr;
    TGMASettings Gma;
    int32_t DitherType;
    int32_t NoiseAmount;
    double ScreenAngles[8];
    int32_t XDpi;
    int32_t YDpi;
    int32_t InkSet;
    int32_t DotStyle;
    int32_t Passes;
    int32_t QueueIndex;        /* -1 = the default printer */
    uint8_t OutputFile[256];   /* string[255] */
    float PageWidthMm;
    float PageHeightMm;
} TPluginSettings;

/* Printer description: Query_Printer writes exactly the first 580 bytes
 * (ZK350_PRINTER_DESCRIPTION_SIZE); sizeof is 584 because of alignment. */
#define ZK350_PRINTER_DESCRIPTION_SIZE 580
typedef struct TPrinterDescription {
    int32_t DescriptionVersion;
    uint8_t DeviceTitle[256];       /* string[255] */
    uint8_t DriverDescription[256]; /* string[255] */
    uint8_t ModuleName[16];         /* string[15] */
    uint8_t ModelName[16];          /* string[15] */
    uint16_t FixedWord1;
    uint16_t FixedWord2;
    double MediaWidthMm;
    double MediaLengthMm;
    int32_t MaxXDpi;
    int32_t MaxYDpi;
    int32_t SettingsSize;
    uint8_t Tail[4]; /* never written */
} TPrinterDescription;

/* The job record (944 bytes). */
typedef struct TJobSettings {
    int32_t Status;         /* 0 running; 1 aborted or closed; 2 closed, but the job failed */
    uint8_t JobName[256];   /* string[255] */
    uint32_t StartTick;
    int32_t PageNumber;
    int32_t BytesSent;
    int32_t CurrentRow;
    uint8_t StageText[256]; /* string[255] */
    int32_t XDpi;
    int32_t YDpi;
    int32_t XDpiTimes210;
    int32_t YDpiTimes297;
    int32_t SourceWidth;
    int32_t SourceHeight;
    int32_t OutputWidth;
    int32_t OutputHeight;
    int32_t Spare;
    uint8_t FixedOne;
    uint8_t FixedZero;
    uint8_t Pad570[2];
    int32_t InkSet;
    int32_t ChannelCount;
    int32_t InputMode;
    int32_t DotStyle;
    int32_t Passes;
    int32_t DotSizeFlag;
    uint8_t ErrorDiffusion;
    uint8_t Pad597[3];
    int32_t NoiseAmount;
    int32_t DitherType;
    double ScreenAngles[8];
    int32_t PageCounter;
    int32_t Copies;
    int32_t QueueIndex;
    uint8_t OutputFile[256]; /* string[255] */
    uint8_t Pad940[4];
} TJobSettings;

/* ---------------------------------------------------------------- exports */

ZK350_API void Query_Printer(TPrinterDescription* Description);
ZK350_API void Initialize_Plugin(void);
ZK350_API void Plugin_Load_Profile(void);
ZK350_API void Plugin_Free_Profile(void);
ZK350_API void Set_Plugin_Preview(ZkBitmap* Bitmap);
ZK350_API void Finalize_Plugin(void);
ZK350_API void Set_Plugin_Data(const void* Buffer, int32_t Size);
ZK350_API int32_t Get_Plugin_Data(void* Buffer);
ZK350_API uint8_t Choose_Plugin_Data(int32_t Request);
ZK350_API uint8_t Set_Plugin_Datatype(int32_t Id, const uint8_t* Value);
ZK350_API void Get_Plugin_Datatype(int32_t Id, uint8_t* Value /* 256 bytes */);
ZK350_API ZkBitmap* Get_GMA_Data(int32_t Kind, int32_t Ignored, int32_t Width, int32_t Height);
ZK350_API void Get_GMA_Desc(int32_t Index, uint8_t* Text /* 20 bytes */);
ZK350_API void Get_Plugin_Settings(TJobSettings* Job);
ZK350_API uint8_t Plugin_Rip_BMP(ZkBitmap* Bitmap, int32_t InputMode, const int32_t* Resolution,
                                 uint8_t ApplyGma, const uint8_t* JobName,
                                 const uint8_t* DocumentName);
ZK350_API uint8_t Prepare_PrintJob(int32_t SourceWidth, int32_t SourceHeight, int32_t OutputWidth,
                                   int32_t OutputHeight, int32_t InputMode,
                                   const uint8_t* JobName);
ZK350_API void Finalize_PrintJob(void);
ZK350_API void Insert_SpotColor(int32_t R, int32_t G, int32_t B, int32_t Radius, int32_t Value1,
                                int32_t Value2, int32_t Value3);
ZK350_API int32_t Force_InkColor(int32_t Arg1, int32_t Arg2, int32_t Arg3);
ZK350_API uint8_t Plugin_SpoolPrintJob(const char* FileName);
ZK350_API uint8_t Plugin_OpenPrinter(void);
ZK350_API uint8_t Plugin_StartDoc(const uint8_t* DocumentName);
ZK350_API int32_t Plugin_StartPage(int32_t PageNumber);
ZK350_API int32_t Plugin_StartCut(void);
ZK350_API void Plugin_EndCut(void);
ZK350_API void Plugin_EndPage(void);
ZK350_API void Plugin_EndDoc(void);
ZK350_API void Plugin_ClosePrinter(void);
ZK350_API uint8_t Plugin_PrintRow(const uint8_t* Buffer1, const uint8_t* Buffer2,
                                  const uint8_t* Buffer3, const uint8_t* ModeBytes,
                                  int32_t PixelCount, int32_t Ignored, int32_t Row);
ZK350_API int32_t Plugin_PrintVector(int32_t Flags, double X, double Y);
ZK350_API int32_t Plugin_Status(void);
ZK350_API int32_t Plugin_CustomEvent(int32_t Arg1, int32_t Arg2);

/* Function-pointer types of the exports, for hosts that resolve them by name. */
typedef void (*PFN_Query_Printer)(TPrinterDescription*);
typedef void (*PFN_Initialize_Plugin)(void);
typedef void (*PFN_Plugin_Load_Profile)(void);
typedef void (*PFN_Plugin_Free_Profile)(void);
typedef void (*PFN_Set_Plugin_Preview)(ZkBitmap*);
typedef void (*PFN_Finalize_Plugin)(void);
typedef void (*PFN_Set_Plugin_Data)(const void*, int32_t);
typedef int32_t (*PFN_Get_Plugin_Data)(void*);
typedef uint8_t (*PFN_Choose_Plugin_Data)(int32_t);
typedef uint8_t (*PFN_Set_Plugin_Datatype)(int32_t, const uint8_t*);
typedef void (*PFN_Get_Plugin_Datatype)(int32_t, uint8_t*);
typedef ZkBitmap* (*PFN_Get_GMA_Data)(int32_t, int32_t, int32_t, int32_t);
typedef void (*PFN_Get_GMA_Desc)(int32_t, uint8_t*);
typedef void (*PFN_Get_Plugin_Settings)(TJobSettings*);
typedef uint8_t (*PFN_Plugin_Rip_BMP)(ZkBitmap*, int32_t, const int32_t*, uint8_t, const uint8_t*,
                                      const uint8_t*);
typedef uint8_t (*PFN_Prepare_PrintJob)(int32_t, int32_t, int32_t, int32_t, int32_t,
                                        const uint8_t*);
typedef void (*PFN_Finalize_PrintJob)(void);
typedef void (*PFN_Insert_SpotColor)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                     int32_t);
typedef int32_t (*PFN_Force_InkColor)(int32_t, int32_t, int32_t);
typedef uint8_t (*PFN_Plugin_SpoolPrintJob)(const char*);
typedef uint8_t (*PFN_Plugin_OpenPrinter)(void);
typedef uint8_t (*PFN_Plugin_StartDoc)(const uint8_t*);
typedef int32_t (*PFN_Plugin_StartPage)(int32_t);
typedef int32_t (*PFN_Plugin_StartCut)(void);
typedef void (*PFN_Plugin_EndCut)(void);
typedef void (*PFN_Plugin_EndPage)(void);
typedef void (*PFN_Plugin_EndDoc)(void);
typedef void (*PFN_Plugin_ClosePrinter)(void);
typedef uint8_t (*PFN_Plugin_PrintRow)(const uint8_t*, const uint8_t*, const uint8_t*,
                                       const uint8_t*, int32_t, int32_t, int32_t);
typedef int32_t (*PFN_Plugin_PrintVector)(int32_t, double, double);
typedef int32_t (*PFN_Plugin_Status)(void);
typedef int32_t (*PFN_Plugin_CustomEvent)(int32_t, int32_t);

/* ---------------------------------------------------------------- layout */

#define ZK350_CHECK(type, size) ZK350_STATIC_ASSERT(sizeof(type) == (size), #type " size")
#define ZK350_AT(type, field, off) \
    ZK350_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field " offset")

ZK350_CHECK(TGcrSettings, 40);
ZK350_AT(TGcrSettings, BeginAt, 0);
ZK350_AT(TGcrSettings, Smoothing, 8);
ZK350_AT(TGcrSettings, FullAt, 16);
ZK350_AT(TGcrSettings, Effect, 24);
ZK350_AT(TGcrSettings, InkLimit, 32);
ZK350_AT(TGcrSettings, Mode, 36);

ZK350_CHECK(TGMAHueSector, 120);
ZK350_AT(TGMAHueSector, Angle, 0);
ZK350_AT(TGMAHueSector, Color, 8);
ZK350_AT(TGMAHueSector, Name, 12);
ZK350_AT(TGMAHueSector, Params, 40);

ZK350_CHECK(TGMASettings, 1552);
ZK350_AT(TGMASettings, Desc, 0);
ZK350_AT(TGMASettings, Pad41, 41);
ZK350_AT(TGMASettings, RenderingIntent, 44);
ZK350_AT(TGMASettings, Method, 48);
ZK350_AT(TGMASettings, Pad52, 52);
ZK350_AT(TGMASettings, Global, 56);
ZK350_AT(TGMASettings, Sectors, 104);
ZK350_AT(TGMASettings, Disabled, 1544);
ZK350_AT(TGMASettings, Pad1545, 1545);

ZK350_CHECK(TPluginSettings, 2248);
ZK350_AT(TPluginSettings, BlockSize, 0);
ZK350_AT(TPluginSettings, ModuleName, 4);
ZK350_AT(TPluginSettings, Unidirectional, 25);
ZK350_AT(TPluginSettings, CutSheet, 26);
ZK350_AT(TPluginSettings, Pad27, 27);
ZK350_AT(TPluginSettings, RollWidthIndex, 28);
ZK350_AT(TPluginSettings, RollMedia, 32);
ZK350_AT(TPluginSettings, ReservedByte, 33);
ZK350_AT(TPluginSettings, ProfilePath, 34);
ZK350_AT(TPluginSettings, Pad290, 290);
ZK350_AT(TPluginSettings, Gcr, 296);
ZK350_AT(TPluginSettings, Gma, 336);
ZK350_AT(TPluginSettings, Gma.Disabled, 1880);
ZK350_AT(TPluginSettings, DitherType, 1888);
ZK350_AT(TPluginSettings, NoiseAmount, 1892);
ZK350_AT(TPluginSettings, ScreenAngles, 1896);
ZK350_AT(TPluginSettings, XDpi, 1960);
ZK350_AT(TPluginSettings, YDpi, 1964);
ZK350_AT(TPluginSettings, InkSet, 1968);
ZK350_AT(TPluginSettings, DotStyle, 1972);
ZK350_AT(TPluginSettings, Passes, 1976);
ZK350_AT(TPluginSettings, QueueIndex, 1980);
ZK350_AT(TPluginSettings, OutputFile, 1984);
ZK350_AT(TPluginSettings, PageWidthMm, 2240);
ZK350_AT(TPluginSettings, PageHeightMm, 2244);

ZK350_CHECK(TPrinterDescription, 584);
ZK350_AT(TPrinterDescription, DescriptionVersion, 0);
ZK350_AT(TPrinterDescription, DeviceTitle, 4);
ZK350_AT(TPrinterDescription, DriverDescription, 260);
ZK350_AT(TPrinterDescription, ModuleName, 516);
ZK350_AT(TPrinterDescription, ModelName, 532);
ZK350_AT(TPrinterDescription, FixedWord1, 548);
ZK350_AT(TPrinterDescription, FixedWord2, 550);
ZK350_AT(TPrinterDescription, MediaWidthMm, 552);
ZK350_AT(TPrinterDescription, MediaLengthMm, 560);
ZK350_AT(TPrinterDescription, MaxXDpi, 568);
ZK350_AT(TPrinterDescription, MaxYDpi, 572);
ZK350_AT(TPrinterDescription, SettingsSize, 576);
ZK350_AT(TPrinterDescription, Tail, ZK350_PRINTER_DESCRIPTION_SIZE);

ZK350_CHECK(TJobSettings, 944);
ZK350_AT(TJobSettings, Status, 0);
ZK350_AT(TJobSettings, JobName, 4);
ZK350_AT(TJobSettings, StartTick, 260);
ZK350_AT(TJobSettings, PageNumber, 264);
ZK350_AT(TJobSettings, BytesSent, 268);
ZK350_AT(TJobSettings, CurrentRow, 272);
ZK350_AT(TJobSettings, StageText, 276);
ZK350_AT(TJobSettings, XDpi, 532);
ZK350_AT(TJobSettings, YDpi, 536);
ZK350_AT(TJobSettings, XDpiTimes210, 540);
ZK350_AT(TJobSettings, YDpiTimes297, 544);
ZK350_AT(TJobSettings, SourceWidth, 548);
ZK350_AT(TJobSettings, SourceHeight, 552);
ZK350_AT(TJobSettings, OutputWidth, 556);
ZK350_AT(TJobSettings, OutputHeight, 560);
ZK350_AT(TJobSettings, Spare, 564);
ZK350_AT(TJobSettings, FixedOne, 568);
ZK350_AT(TJobSettings, FixedZero, 569);
ZK350_AT(TJobSettings, Pad570, 570);
ZK350_AT(TJobSettings, InkSet, 572);
ZK350_AT(TJobSettings, ChannelCount, 576);
ZK350_AT(TJobSettings, InputMode, 580);
ZK350_AT(TJobSettings, DotStyle, 584);
ZK350_AT(TJobSettings, Passes, 588);
ZK350_AT(TJobSettings, DotSizeFlag, 592);
ZK350_AT(TJobSettings, ErrorDiffusion, 596);
ZK350_AT(TJobSettings, Pad597, 597);
ZK350_AT(TJobSettings, NoiseAmount, 600);
ZK350_AT(TJobSettings, DitherType, 604);
ZK350_AT(TJobSettings, ScreenAngles, 608);
ZK350_AT(TJobSettings, PageCounter, 672);
ZK350_AT(TJobSettings, Copies, 676);
ZK350_AT(TJobSettings, QueueIndex, 680);
ZK350_AT(TJobSettings, OutputFile, 684);
ZK350_AT(TJobSettings, Pad940, 940);

#undef ZK350_CHECK
#undef ZK350_AT

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZK350_PLUGIN_H */
