// The composer: builds a Sorvan code from typed keys, lists the candidates on
// the prompt line and hands a chosen one back byte by byte.
#pragma once

namespace sv {

struct SorvanPromptLine_para {
  int help_color;
};
extern const SorvanPromptLine_para SorvanPromptLine[4];

extern int prompt_line;
extern int PromptColor;
extern int PromptBkColor;
extern int help_color;
extern int sorvan_install;

void InitSorvan();
void InitSorvanPara(int driver);
void SetSorvanColor(int c, int bc);
int GetSorvanKey();
int SORVAN(int ch, unsigned char* chin);
int FindNextPage();
int FindLastPage();
void ListPage();
void ShowBm();
void ResetBm();
void LoadHanzi(unsigned char* hanzi, int pos);
void trademarke();
void PromptSorvan(const unsigned char* str1, const char* text);
// Forgets the bytes of a chosen candidate not yet handed on: a screen that
// had room for only part of a word group leaves the rest to no one.
void DropSorvanKeys();

// The composer as before the first InitSorvan of a run: nothing typed,
// nothing waiting to be delivered, the candidate list given back and the code
// table unloaded, so the next InitSorvan prepares everything anew. Part of
// the run-wide reset (shell/run_state.h).
void ResetSorvan();
// The same, but the code table and the candidate list stay loaded for the
// next InitSorvan: a process that starts the system many times over (the
// fuzz targets) loads them once.
void ResetComposer();

}  // namespace sv
