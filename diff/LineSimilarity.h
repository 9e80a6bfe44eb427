// Similarity of two character strings on an integer scale whose top means "the same".
#pragma once

#include "platform/base/WinTypes.h"

// c when a equals b, else a × c / b, all as reals; the Int forms truncate toward zero.
double ScaledRatio(double a, double b, double c);
int ScaledRatioToInt(int a, int b, UINT scale);
int ScaledRatioToInt(int a, double b, UINT scale);

// The share of characters that the sequence diff pairs as identical. Gives the number of
// identical characters too.
int RunDiffSimilarity(const wchar_t* text1, int end1, int start1, const wchar_t* text2, int end2, int start2,
                      UINT scale, bool bTrimming, int& identical);
// The same share counted from the rows of the sequence diff itself, for lines of any
// length; RunDiffSimilarity takes it for long lines.
int RunDiffSimilarityByRows(const wchar_t* text1, int end1, int start1, const wchar_t* text2, int end2, int start2,
                            UINT scale, bool bTrimming, int& identical);

// Length of the longest common subsequence: two rows of counts, never the full table.
int ComputeLcsLength(const wchar_t* text1, int length1, const wchar_t* text2, int length2);

// Scores from the floor up to 61.8 % of the scale are rebased on the floor plus the
// number of identical characters; a negative floor leaves every score as it is.
int ApplySimilarityFloor(int score, int identical, UINT scale, int floor);

int ComputeLineSimilarity(const wchar_t* text1, int end1, int start1, const wchar_t* text2, int end2, int start2,
                          UINT scale, int floor, bool bHalve, bool bTrimming, bool bUseSubsequence);
