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

// For tests: back to Idle with nothing waiting in the delivery buffer, the
// prompt line placed for the current profile and the candidate list
// allocated, so a test can run the composer on a table it loaded itself with
// LoadSorvanTable (InitSorvan then keeps that table). With `uninstall` the
// next InitSorvan prepares the engine again, loading ssorvan.dat.
void ResetSorvanForTest(bool uninstall = false);
// The typed code and the list, for tests that look at the state.
const unsigned char* SorvanBm();
int SorvanCandidateCount();

}  // namespace sv
