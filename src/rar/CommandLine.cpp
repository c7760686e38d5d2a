/*
 * Reads the archiver's arguments and runs the chosen command. ParseCommandLine sends each argument
 * starting with '-' to ParseSwitch until "--" is seen, and collects the rest as words. The first
 * word is the command, the second the archive, and the rest the files, which only "a" accepts.
 * RunRar parses, prints help or dispatches, and turns every exception into one stderr line and an
 * exit code.
 */
#include "rar/CommandLine.h"

#include "rar/AddCommand.h"
#include "rar/ExtractCommand.h"
#include "rar/Failure.h"
#include "rar/ListCommand.h"

#include <cstdio>
#include <new>

namespace gobshelf::rar {

namespace {

// Lowers ASCII letters only; other bytes pass through unchanged.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void ParseSwitch(const std::string& arg, Options& options) {
    // Matched in lower case, so "-O+" works, while the error message shows the argument as typed.
    const std::string s = Lower(arg);
    if (s == "--help" || s == "-?" || s == "-h" || s == "-help") {
        options.Help = true;
    } else if (s == "-o+") {
        options.OverwriteMode = Overwrite::Always;
    } else if (s == "-o-") {
        options.OverwriteMode = Overwrite::Never;
    } else if (s.size() == 3 && s.starts_with("-m") && s[2] >= '0' && s[2] <= '5') {
        // Any method is accepted; entries are always stored (see --help).
    } else if (s == "-ep" || s == "-ep1") {
        options.BareNames = true;
    } else if (s == "-y") {
        // Questions are never asked.
    } else {
        throw Failure(ExitCommandLine, "unknown switch " + arg + " (see rar --help)");
    }
}

} // namespace

Options ParseCommandLine(const std::vector<std::string>& args) {
    Options options;
    std::vector<std::string> words;
    bool switches = true;
    for (const std::string& arg : args) {
        // Only the first "--" ends switches; a later "--" becomes an ordinary word.
        if (switches && arg == "--") {
            switches = false;
        } else if (switches && arg.size() > 1 && arg[0] == '-') {
            ParseSwitch(arg, options);
        } else {
            words.push_back(arg);
        }
    }
    // With no arguments, or with a help switch anywhere, help is shown even when the words are
    // missing or wrong.
    if (options.Help || args.empty()) {
        options.Help = true;
        return options;
    }
    if (words.empty()) throw Failure(ExitCommandLine, "no command given (see rar --help)");
    options.Command = Lower(words[0]);
    if (options.Command != "a" && options.Command != "e" && options.Command != "l" &&
        options.Command != "lb" && options.Command != "t")
        throw Failure(ExitCommandLine, "unknown command " + words[0] + " (see rar --help)");
    if (words.size() < 2) throw Failure(ExitCommandLine, "no archive given (see rar --help)");
    options.Archive = words[1];
    if (options.Archive.empty()) throw Failure(ExitCommandLine, "the archive name is empty");
    options.Files.assign(words.begin() + 2, words.end());
    // The error names the lowered command, which is one of the five accepted.
    if (options.Command != "a" && !options.Files.empty())
        throw Failure(ExitCommandLine, "the " + options.Command +
                                           " command takes the archive only (see rar --help)");
    return options;
}

std::string HelpText() {
    return "rar: Gobshelf's RAR archiver\n"
           "\n"
           "Usage: rar [switches] command archive [files...]\n"
           "\n"
           "Commands:\n"
           "  a    add files to an archive, replacing entries of the same name (a new\n"
           "       archive is made in the RAR 5 format; an existing RAR 4 or RAR 5 archive\n"
           "       keeps its other entries unchanged)\n"
           "  e    extract every file into the current folder, without stored folders\n"
           "  l    list the files: size, a tab, and the name as stored, one per line\n"
           "  lb   list the names only, one per line\n"
           "  t    test every file against its CRC\n"
           "\n"
           "Switches:\n"
           "  -o+      overwrite existing files when extracting (without it they are kept)\n"
           "  -o-      never overwrite files when extracting nor replace entries when adding\n"
           "  -ep1     store files under their own names, without folders (-ep: the same)\n"
           "  -m0..-m5 accepted for compatibility: this archiver always stores files\n"
           "           without compression\n"
           "  -y       accepted; the archiver never asks\n"
           "  --       end of switches\n"
           "\n"
           "Reads RAR archives of every version (1.5 to 5, compressed or not); writes stored\n"
           "RAR archives, which every RAR reader opens.\n"
           "\n"
           "Exit codes: 0 success, 1 files skipped, 2 fatal error, 3 CRC error, 5 write error,\n"
           "6 open error, 7 bad command line, 9 create error, 10 no files, 11 "
           "password-protected.\n";
}

int RunRar(const std::vector<std::string>& args) {
    try {
        const Options options = ParseCommandLine(args);
        if (options.Help) {
            std::fputs(HelpText().c_str(), stdout);
            return ExitSuccess;
        }
        if (options.Command == "a") return RunAdd(options);
        if (options.Command == "e") return RunExtract(options, false);
        if (options.Command == "t") return RunExtract(options, true);
        // Only "l" and "lb" can reach here, because ParseCommandLine accepted no other command.
        return RunList(options, options.Command == "lb");
    } catch (const Failure& failure) {
        std::fprintf(stderr, "rar: %s\n", failure.what());
        return failure.Code();
    } catch (const std::bad_alloc&) {
        std::fputs("rar: out of memory\n", stderr);
        return ExitFatal;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rar: %s\n", e.what());
        return ExitFatal;
    }
}

} // namespace gobshelf::rar
