#pragma once

// A stand-in for the few CoreFoundation types and functions that the preferences-domain record
// store calls, declared with the signatures of Apple's reference documentation, so that the
// store's source is built and tested where there is no CoreFoundation, in a test program of its
// own and in the whole program of a build of the Mac's parts.
// Behind it are preferences domains in files that the user's processes share (domain_file.h),
// cached in each process until it synchronizes as CoreFoundation caches them, and the tests'
// view of them (stand_in.h). It is part of the tests only.

#ifdef __cplusplus
extern "C" {
#endif

typedef const void* CFTypeRef;
typedef CFTypeRef CFPropertyListRef;
typedef unsigned long CFTypeID;
typedef unsigned char Boolean;
typedef unsigned int UInt32;
typedef UInt32 CFStringEncoding;
typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;  // seconds from 2001-01-01T00:00:00Z
typedef const struct StandInAllocator* CFAllocatorRef;
typedef const struct StandInString* CFStringRef;
typedef const struct StandInDate* CFDateRef;

extern const CFAllocatorRef kCFAllocatorDefault;

// The one encoding stood in for.
enum { kCFStringEncodingUTF8 = 0x08000100 };

CFTypeID CFGetTypeID(CFTypeRef cf);
void CFRelease(CFTypeRef cf);

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding);

CFTypeID CFDateGetTypeID(void);
CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);

// What CFSTR comes to here: the constant string of a literal, never to be released.
CFStringRef StandInConstantString(const char* text);

#ifdef __cplusplus
}
#endif

#define CFSTR(text) StandInConstantString("" text "")
