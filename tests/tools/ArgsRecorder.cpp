// Stands in for an installer or any program Windows is asked to start: writes the arguments it
// was given, one per line, to a file beside itself named after it with ".args" added (complete
// when it appears).
#include <cstdio>
#include <string>
#include <windows.h>

int main(int argc, char** argv) {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), DWORD(self.size())));
    const std::wstring part = self + L".args.part";
    FILE* out = _wfopen(part.c_str(), L"wb");
    if (out == nullptr) {
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        std::fprintf(out, "%s\n", argv[i]);
    }
    std::fclose(out);
    return MoveFileExW(part.c_str(), (self + L".args").c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
