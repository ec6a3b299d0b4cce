// corvex-host: list, render with, and save or load the state of a CLAP
// plug-in from the command line.

#include "CorvexHost.h"

#include <clap/ext/params.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

using namespace corvex::host;

namespace
{

// Goes to stdout for --help and to stderr when no command is given. The defaults it quotes are set
// elsewhere: the id in defaultId, signal rate and length in makeInput, block size and tempo by the
// initial values of RenderSettings and Transport. A change to one of those needs a change here
// too.
const char* const usage =
    R"(usage: corvex-host <command> [options]

commands:
  list        --plugin P [--id ID]
              print the plug-in's descriptor and every parameter
              (id, name, default, text of the current value)
  render      --plugin P [--id ID] (--in WAV | --signal clicks|sine|noise)
              [--seconds S] --out WAV [--rate HZ] [--block N]
              [--set NAME=TEXT]... [--set-value NAME=NORMALISED]...
              [--tempo BPM] [--playing] [--state FILE] [--channels N]
              [--out-channels N] [--tail S] [--format pcm16|pcm24|float]
              process audio offline and write the result
  save-state  --plugin P [--id ID] --out FILE [--state FILE]
              [--set NAME=TEXT]... [--set-value NAME=NORMALISED]...
              write the plug-in's state to FILE
  load-state  --plugin P [--id ID] --state FILE
              load a state file and report whether the plug-in accepted it
  editor      --plugin P [--id ID] [--scale F] [--seconds S] [--size WxH]
              [--set-scale F[,PNG]]... [--click X,Y[,right][,double][,hover][,changes]]...
              [--wait-size WxH] [--screenshot PNG] [--cycles N]
              [--refuse-resize] [--display NAME] [--state FILE]
              [--set NAME=TEXT]... [--set-value NAME=NORMALISED]...
              open the plug-in's editor embedded in a window of the host's
              own (needs an X display), as a DAW does, at the host scale F;
              --size resizes the window as a user would; --set-scale gives
              the open editor a new host scale (and writes a screenshot
              once it is drawn at it); --click clicks into the window
              (window pixels, in the order given), with 'hover' moving the
              X server's pointer there instead (meant for a server of its
              own) and 'changes' waiting until the picture shows the
              effect; --wait-size waits until the window has that size;
              then the loop runs S seconds more and a screenshot is
              written. Sizes, scales, clicks and screenshots wait until the
              editor is drawn (at most 20 s); --cycles opens, shows, hides
              and closes the editor N times in this one process;
              --refuse-resize answers every resize request of the plug-in
              no, as a host with a fixed-size window; --display names the
              host's X display (the plug-in opens DISPLAY's)

defaults: --id com.Harborline.Corvex, --signal length 2 s, --rate 48000,
          --block 256, --tempo 120, stopped transport, channels as the input
          (2 for signals), float output; editor: --scale 1, --seconds 1,
          --cycles 1
)";

// Used by openPlugin when --id is absent.
const char* const defaultId = "com.Harborline.Corvex";

// A failure with a message for the user; main prints it on one line.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The command line sorted by kind, with values still as text. Each command converts only the
// options it uses, so a known option that a command has no use for is ignored: list accepts
// --tempo abc without looking at it.
struct Options
{
    // The first argument that does not start with "--"; stays empty if there is none, which main
    // answers with the usage text.
    std::string command;
    // Options that may be given once, keyed by name without the dashes.
    std::map<std::string, std::string> single;
    // Values of the repeatable options, in command-line order within one name. The order between
    // different names is not kept.
    std::map<std::string, std::vector<std::string>> repeated;
    bool playing = false;
    bool refuseResize = false;
    bool help = false;

    // Null means the option was not given; an empty value, as in --out=, still returns a pointer.
    // The pointer refers into the map, so it is good only as long as this Options object.
    const std::string* get (const std::string& name) const
    {
        const auto it = single.find (name);
        return it != single.end() ? &it->second : nullptr;
    }

    // For options a command cannot do without. Only absence throws; an empty value passes.
    const std::string& require (const std::string& name) const
    {
        if (const auto* value = get (name))
            return *value;
        throw Failure ("missing --" + name);
    }

    // Returns a copy, empty when the option never appeared, so callers can loop over it without a
    // check.
    std::vector<std::string> list (const std::string& name) const
    {
        const auto it = repeated.find (name);
        return it != repeated.end() ? it->second : std::vector<std::string> {};
    }
};

// Makes one pass over the arguments and throws Failure at the first one it cannot place. Values
// come as "--name value" or "--name=value". Names are checked against the two tables below, so a
// new option with a value must be added to one of them before get or list can find it.
Options parseArguments (int argc, char** argv)
{
    static const std::vector<std::string> valued { "plugin", "id",    "in",       "signal",       "seconds",
                                                   "out",    "rate",  "block",    "tempo",        "state",
                                                   "channels", "out-channels", "tail", "format",
                                                   "scale",  "size",  "screenshot", "cycles", "display",
                                                   "wait-size" };
    static const std::vector<std::string> repeatable { "set", "set-value", "click", "set-scale" };
    const auto contains = [] (const std::vector<std::string>& names, const std::string& name)
    { return std::find (names.begin(), names.end(), name) != names.end(); };

    Options options;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            // Parsing goes on after --help, so a faulty argument later in the line is still
            // reported instead of the help.
            options.help = true;
            continue;
        }
        if (arg.rfind ("--", 0) != 0)
        {
            if (! options.command.empty())
                throw Failure ("unexpected argument '" + arg + "'");
            options.command = arg;
            continue;
        }

        std::string name = arg.substr (2);
        std::optional<std::string> value;
        // Splits at the first '=', so the value may hold more of them: --set=Mix=50 gives the name
        // "set" and the value "Mix=50", the same as --set Mix=50.
        if (const auto eq = name.find ('='); eq != std::string::npos)
        {
            value = name.substr (eq + 1);
            name = name.substr (0, eq);
        }

        // The two plain switches. Giving one twice does no harm, unlike the single-value options
        // below.
        if (name == "playing" || name == "refuse-resize")
        {
            if (value)
                throw Failure ("--" + name + " takes no value");
            (name == "playing" ? options.playing : options.refuseResize) = true;
            continue;
        }
        const bool isRepeatable = contains (repeatable, name);
        if (! isRepeatable && ! contains (valued, name))
            throw Failure ("unknown option --" + name);
        if (! value)
        {
            if (i + 1 >= argc)
                throw Failure ("--" + name + " needs a value");
            // Takes the next argument whatever it looks like, so a value may start with a dash. It
            // also means that in "--in --out x" the text "--out" becomes the input path.
            value = argv[++i];
        }
        // emplace leaves an existing entry alone and returns false, which turns a repeated single
        // option into an error instead of letting one value silently win.
        if (isRepeatable)
            options.repeated[name].push_back (*value);
        else if (! options.single.emplace (name, *value).second)
            throw Failure ("--" + name + " given twice");
    }
    return options;
}

// Accepts the text only if strtod consumes all of it: "12x" stops at the 'x' and fails, as does
// empty text. strtod also understands "nan" and "inf", which isfinite turns away, while ERANGE
// catches values such as 1e999. The second argument only names the value in the message.
double parseNumber (const std::string& text, const std::string& what)
{
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would look like a failure.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod (text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE || ! std::isfinite (value))
        throw Failure ("bad number '" + text + "' for " + what);
    return value;
}

// Whole numbers go through parseNumber, so "48000.0" and "1e3" are accepted as 48000 and 1000,
// while "2.5" differs from its floor and is refused. Both limits are included.
uint32_t parseCount (const std::string& text, const std::string& what, uint32_t minimum, uint32_t maximum)
{
    const double value = parseNumber (text, what);
    if (value != std::floor (value) || value < minimum || value > maximum)
        throw Failure ("bad value '" + text + "' for " + what + " (a whole number from " + std::to_string (minimum)
                       + " to " + std::to_string (maximum) + ")");
    // The range check above must come first: converting a negative or too large double to uint32_t
    // is undefined.
    return (uint32_t) value;
}

// Reads the whole file into memory; an empty file gives an empty vector and no error.
std::vector<uint8_t> readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        throw Failure ("cannot open '" + path + "': " + std::strerror (errno));
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Failure ("cannot read '" + path + "'");
    return bytes;
}

// Replaces a file that already exists at the path.
void writeFile (const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    if (! out)
        throw Failure ("cannot create '" + path + "': " + std::strerror (errno));
    out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
    // Closing flushes the buffered bytes, so a write that fails only then, for instance on a full
    // disk, is seen by the check below. Left to the destructor, it would go unnoticed.
    out.close();
    if (! out)
        throw Failure ("cannot write '" + path + "'");
}

//==============================================================================
struct Session
{
    // Declared before the instance because members are destroyed in reverse order: the instance
    // goes first, while this reference still holds the library.
    std::shared_ptr<PluginLibrary> library;
    std::unique_ptr<PluginInstance> instance;
};

// Loads the library, then creates the plug-in in it. Either step failing ends the run with the
// message left in error.
Session openPlugin (const Options& options, const HostOptions& hostOptions = {})
{
    const auto& path = options.require ("plugin");
    const auto* idOption = options.get ("id");
    const std::string id = idOption != nullptr ? *idOption : defaultId;

    Session session;
    std::string error;
    session.library = PluginLibrary::load (path, &error);
    if (session.library == nullptr)
        throw Failure (error);

    session.instance = PluginInstance::create (session.library, id, &error, hostOptions);
    if (session.instance == nullptr)
    {
        // Lists the ids the library does offer, so a wrong --id can be corrected from the message
        // alone. With no descriptors the addition is dropped.
        std::string ids;
        for (const auto& d : session.library->getDescriptors())
            ids += (ids.empty() ? "" : ", ") + d.id;
        throw Failure (error + (ids.empty() ? "" : " (it offers: " + ids + ")"));
    }
    return session;
}

// NAME=VALUE, split at the last '=' so names may hold one.
std::pair<std::string, std::string> splitAssignment (const std::string& text, const char* option)
{
    // "A=B=0.5" gives the name "A=B" and the value "0.5", so a value itself cannot contain '='. An
    // empty name, as in "=5", is refused; an empty value passes and is left to the caller to
    // judge.
    const auto eq = text.rfind ('=');
    if (eq == std::string::npos || eq == 0)
        throw Failure (std::string ("--") + option + " needs NAME=VALUE, got '" + text + "'");
    return { text.substr (0, eq), text.substr (eq + 1) };
}

// Returns a copy of the parameter's description, or throws if findParam has no match for the name.
ParamInfo requireParam (const PluginInstance& instance, const std::string& name)
{
    if (const auto param = instance.findParam (name))
        return *param;
    throw Failure ("unknown parameter '" + name + "'");
}

// A refused state stops the run, so no later step goes on with settings the user did not ask for.
void loadStateFile (PluginInstance& instance, const std::string& path)
{
    const auto bytes = readFile (path);
    if (! instance.loadState (bytes))
        throw Failure ("the plug-in refused the state in '" + path + "'");
}

// Callers load a --state file first, so these options override what the state set. All --set
// entries are applied before any --set-value entry, whatever their order on the command line; for
// a parameter named in both, --set-value wins.
void applyParameterOptions (PluginInstance& instance, const Options& options)
{
    for (const auto& assignment : options.list ("set"))
    {
        const auto [name, text] = splitAssignment (assignment, "set");
        const auto param = requireParam (instance, name);
        // The plug-in itself turns the text into a value, so what is accepted depends on the
        // parameter.
        const auto value = instance.textToValue (param.id, text);
        if (! value)
            throw Failure ("parameter '" + param.name + "' does not accept the text '" + text + "'");
        if (! instance.setParamValue (param.id, *value))
            throw Failure ("cannot set parameter '" + param.name + "'");
    }
    for (const auto& assignment : options.list ("set-value"))
    {
        const auto [name, text] = splitAssignment (assignment, "set-value");
        const auto param = requireParam (instance, name);
        const double normalised = parseNumber (text, "parameter '" + param.name + "'");
        // Both ends are allowed; anything beyond them is an error, not clamped.
        if (normalised < 0.0 || normalised > 1.0)
            throw Failure ("normalised value " + text + " for '" + param.name + "' is outside 0 to 1");
        // Linear between the parameter's limits: with a range of -12 to 12, 0.75 gives -12 + 0.75
        // * 24 = 6.
        const double value = param.minValue + normalised * (param.maxValue - param.minValue);
        if (! instance.setParamValue (param.id, value))
            throw Failure ("cannot set parameter '" + param.name + "'");
    }
    // Runs once after the whole batch, and also when no parameter option was given.
    instance.pump (0);
}

// Takes the first port as the main one, since CLAP puts a main port at index 0. With no ports in
// that direction the count is 0.
uint32_t mainChannels (const PluginInstance& instance, bool isInput)
{
    const auto ports = instance.getAudioPorts (isInput);
    return ports.empty() ? 0 : ports.front().channelCount;
}

// Makes the plug-in's main ports match the channel counts, choosing an
// audio-ports configuration when the present layout differs.
void matchChannels (PluginInstance& instance, uint32_t inputs, uint32_t outputs)
{
    // A layout that already fits is left alone, so no configuration is selected without need.
    if (mainChannels (instance, true) == inputs && mainChannels (instance, false) == outputs)
        return;
    for (const auto& config : instance.getAudioPortsConfigs())
    {
        // A configuration without a main port counts as 0 channels on that side, the same
        // convention as mainChannels.
        const uint32_t in = config.hasMainInput ? config.mainInputChannelCount : 0;
        const uint32_t out = config.hasMainOutput ? config.mainOutputChannelCount : 0;
        // The selection is the last condition, so it is tried only on a configuration whose counts
        // fit. If the plug-in refuses it, the loop moves on to the next candidate.
        if (in == inputs && out == outputs && instance.selectAudioPortsConfig (config.id))
            return;
    }
    throw Failure ("the plug-in has " + std::to_string (mainChannels (instance, true)) + " input and "
                   + std::to_string (mainChannels (instance, false)) + " output channel(s) and no layout with "
                   + std::to_string (inputs) + " in / " + std::to_string (outputs)
                   + " out; use --channels and --out-channels");
}

// Prints warnings only: the exit code stays as the command set it. Commands call this at their
// end, so a run stopped by a Failure does not get this far.
void reportViolations (const PluginInstance& instance)
{
    for (const auto& v : instance.getThreadViolations())
        std::fprintf (stderr, "warning: %s\n", v.c_str());
}

//==============================================================================
int listCommand (const Options& options)
{
    auto session = openPlugin (options);
    auto& instance = *session.instance;
    const auto d = instance.getDescriptor();

    // Joined with single spaces into one line of the output.
    std::string features;
    for (const auto& f : d.features)
        features += (features.empty() ? "" : " ") + f;
    std::printf ("id: %s\nname: %s\nvendor: %s\nversion: %s\ndescription: %s\nfeatures: %s\nclap: %u.%u.%u\n",
                 d.id.c_str(), d.name.c_str(), d.vendor.c_str(), d.version.c_str(), d.description.c_str(),
                 features.c_str(), d.clapVersion.major, d.clapVersion.minor, d.clapVersion.revision);

    const auto params = instance.getParams();
    std::printf ("parameters: %zu\n", params.size());
    std::printf ("id\tname\tdefault\ttext\n");
    for (const auto& p : params)
    {
        // The text column shows the current value, while the default column shows the number from
        // the parameter's description. A "?" stands in when either the value or its text cannot be
        // had. Columns are separated by tabs.
        const auto value = instance.getParamValue (p.id);
        const auto text = value ? instance.valueToText (p.id, *value) : std::nullopt;
        std::printf ("%u\t%s\t%.9g\t%s\n", p.id, p.name.c_str(), p.defaultValue, text ? text->c_str() : "?");
    }
    reportViolations (instance);
    return 0;
}

// Gives the audio to render, either read from a file or generated. The file decides its own rate
// and length; for a generated signal the options or the defaults here decide.
AudioData makeInput (const Options& options)
{
    const auto* inPath = options.get ("in");
    const auto* signal = options.get ("signal");
    // Equal null checks mean that both or neither were given, and both cases are errors.
    if ((inPath != nullptr) == (signal != nullptr))
        throw Failure ("give either --in WAV or --signal clicks|sine|noise");

    const auto* channelsOption = options.get ("channels");
    const auto* rateOption = options.get ("rate");
    AudioData input;

    if (inPath != nullptr)
    {
        if (options.get ("seconds") != nullptr)
            throw Failure ("--seconds applies to --signal only");
        std::string error;
        if (! readWav (*inPath, input, &error))
            throw Failure (error);
        // With a file, --rate is only a cross-check: a 44100 Hz file with --rate 48000 fails
        // instead of playing at the wrong speed.
        if (rateOption != nullptr && parseCount (*rateOption, "--rate", 1, 1000000) != input.sampleRate)
            throw Failure ("--rate " + *rateOption + " differs from the input's " + std::to_string (input.sampleRate)
                           + " Hz (no resampling)");
        if (channelsOption != nullptr)
        {
            // Only mono to stereo and stereo to mono are converted. A file with any other channel
            // count passes through unchanged here and has to find a matching layout in
            // matchChannels.
            const auto channels = parseCount (*channelsOption, "--channels", 1, 2);
            if (channels == 2 && input.getNumChannels() == 1)
                input.channels.push_back (input.channels[0]);
            else if (channels == 1 && input.getNumChannels() == 2)
            {
                // Mixes down by the mean, so the result cannot exceed the louder channel: 0.8 and
                // 0.4 give 0.6. The sum is written over the first channel, and the second may be
                // dropped only after the loop has read it.
                for (size_t i = 0; i < input.getNumFrames(); ++i)
                    input.channels[0][i] = 0.5f * (input.channels[0][i] + input.channels[1][i]);
                input.channels.pop_back();
            }
        }
        return input;
    }

    const uint32_t rate = rateOption != nullptr ? parseCount (*rateOption, "--rate", 1, 1000000) : 48000;
    const uint32_t channels = channelsOption != nullptr ? parseCount (*channelsOption, "--channels", 1, 2) : 2;
    const auto* secondsOption = options.get ("seconds");
    const double seconds = secondsOption != nullptr ? parseNumber (*secondsOption, "--seconds") : 2.0;
    // Zero is refused here, unlike the editor's --seconds, because a signal needs some length.
    if (seconds <= 0.0 || seconds > 3600.0)
        throw Failure ("--seconds must be above 0 and at most 3600");

    // The name is checked last, so a bad rate, channel count or length is reported before an
    // unknown signal.
    if (*signal == "clicks")
        return makeClicks (rate, seconds, channels);
    if (*signal == "sine")
        return makeSine (rate, seconds, channels);
    if (*signal == "noise")
        return makeNoise (rate, seconds, channels);
    throw Failure ("unknown signal '" + *signal + "' (clicks, sine or noise)");
}

// No --format means the same as --format float.
WavFormat parseFormat (const Options& options)
{
    const auto* format = options.get ("format");
    if (format == nullptr || *format == "float")
        return WavFormat::float32;
    if (*format == "pcm16")
        return WavFormat::pcm16;
    if (*format == "pcm24")
        return WavFormat::pcm24;
    throw Failure ("unknown format '" + *format + "' (pcm16, pcm24 or float)");
}

// Checks the options and prepares the input before the plug-in is loaded, so a mistyped number or
// an unreadable input file fails early. The plug-in is then set up in the order state, parameters,
// channel layout, and rendered in one call.
int renderCommand (const Options& options)
{
    const auto& outPath = options.require ("out");
    const auto format = parseFormat (options);
    const auto input = makeInput (options);

    RenderSettings settings;
    // At most 1 << 20 = 1048576 frames a block. Without the option the value in RenderSettings
    // stands.
    if (const auto* block = options.get ("block"))
        settings.blockSize = parseCount (*block, "--block", 1, 1 << 20);
    const auto* outChannels = options.get ("out-channels");
    // Follows the input as makeInput returned it, so --channels 1 on a stereo file also gives a
    // mono output unless --out-channels says otherwise.
    settings.outputChannels = outChannels != nullptr ? parseCount (*outChannels, "--out-channels", 1, 2)
                                                     : input.getNumChannels();
    if (const auto* tail = options.get ("tail"))
    {
        // Zero is valid here and asks for no tail.
        settings.tailSeconds = parseNumber (*tail, "--tail");
        if (settings.tailSeconds < 0.0 || settings.tailSeconds > 3600.0)
            throw Failure ("--tail must be from 0 to 3600 seconds");
    }

    Transport transport;
    if (const auto* tempo = options.get ("tempo"))
    {
        transport.tempo = parseNumber (*tempo, "--tempo");
        if (transport.tempo <= 0.0 || transport.tempo > 999.0)
            throw Failure ("--tempo must be above 0 and at most 999 BPM");
    }
    transport.playing = options.playing;
    settings.transport = transport;

    auto session = openPlugin (options);
    auto& instance = *session.instance;
    if (const auto* state = options.get ("state"))
        loadStateFile (instance, *state);
    applyParameterOptions (instance, options);
    // Done last before rendering, so the layout is judged as the state and the parameters have
    // left it.
    matchChannels (instance, input.getNumChannels(), settings.outputChannels);

    AudioData output;
    std::string error;
    // The file is written only after the whole render has succeeded, so a failed render leaves an
    // earlier file at that path untouched.
    if (! renderOffline (instance, input, output, settings, &error))
        throw Failure ("render failed: " + error);
    if (! writeWav (outPath, output, format, &error))
        throw Failure (error);

    std::printf ("rendered %zu frames at %u Hz, %u in / %u out channels, to %s\n", output.getNumFrames(),
                 output.sampleRate, input.getNumChannels(), output.getNumChannels(), outPath.c_str());
    reportViolations (instance);
    return 0;
}

// With --state this edits a state: load it, apply the parameter options, save the result. The
// input file is read completely before the output is opened, so both options may name the same
// file.
int saveStateCommand (const Options& options)
{
    const auto& outPath = options.require ("out");
    auto session = openPlugin (options);
    auto& instance = *session.instance;
    if (const auto* state = options.get ("state"))
        loadStateFile (instance, *state);
    applyParameterOptions (instance, options);

    std::vector<uint8_t> bytes;
    // The state is collected in memory first; if the plug-in fails here, writeFile has not yet
    // truncated an existing file.
    if (! instance.saveState (bytes))
        throw Failure ("the plug-in could not save its state");
    writeFile (outPath, bytes);
    std::printf ("saved %zu bytes of state to %s\n", bytes.size(), outPath.c_str());
    reportViolations (instance);
    return 0;
}

int loadStateCommand (const Options& options)
{
    const auto& path = options.require ("state");
    // Read before the plug-in is opened, so a wrong path is reported without loading any library.
    const auto bytes = readFile (path);
    auto session = openPlugin (options);
    auto& instance = *session.instance;
    if (! instance.loadState (bytes))
        throw Failure ("the plug-in refused the state in '" + path + "'");
    // Shows how much the plug-in read next to the file's size; a smaller first number means it
    // accepted the state without reading to the end.
    std::printf ("state loaded: %llu of %zu bytes read from %s\n",
                 (unsigned long long) instance.getLastLoadBytesRead(), bytes.size(), path.c_str());
    reportViolations (instance);
    return 0;
}

//==============================================================================
// Resident memory of this process, in KiB.
long residentKilobytes()
{
    // The first two fields of statm are the total and the resident size, both in pages; the first
    // is read only to reach the second. If the file cannot be opened the result is 0.
    long pages = 0, resident = 0;
    if (auto* file = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (file);
    }
    // Pages to KiB: with 4096-byte pages the factor is 4, so 2500 pages are 10000 KiB.
    return resident * (::sysconf (_SC_PAGESIZE) / 1024);
}

// "800x600" gives 800 and 600. The split is at the first 'x', so in "800x600x2" the second part is
// "600x2", which parseCount refuses. Neither side may be 0.
std::pair<uint32_t, uint32_t> parseSize (const std::string& text, const std::string& option)
{
    const auto x = text.find ('x');
    if (x == std::string::npos)
        throw Failure (option + " needs WIDTHxHEIGHT, got '" + text + "'");
    return { parseCount (text.substr (0, x), option, 1, 16384), parseCount (text.substr (x + 1), option, 1, 16384) };
}

struct Click
{
    int x = 0, y = 0;
    EmbeddedEditor::Button button = EmbeddedEditor::Button::left;
    // Number of presses: 2 for a double click.
    int count = 1;
    // Set by "changes": editorCommand then compares against a picture taken before the click.
    bool waitForChange = false;
    // Moves the pointer without pressing, so button and count have no effect.
    bool hoverOnly = false;
};

// Keeps empty fields: "5,6," gives "5", "6" and "", and empty text gives one empty field. The
// result therefore has at least one entry.
std::vector<std::string> splitFields (const std::string& text)
{
    std::vector<std::string> fields;
    for (size_t start = 0;;)
    {
        const auto comma = text.find (',', start);
        // At the last field comma is npos; npos - start is then still far longer than the text,
        // and substr cuts it at the end.
        fields.push_back (text.substr (start, comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

// X,Y followed by ",right", ",double", ",hover" and/or ",changes".
Click parseClick (const std::string& text)
{
    const auto fields = splitFields (text);
    if (fields.size() < 2)
        throw Failure ("--click needs X,Y, got '" + text + "'");

    Click click;
    click.x = (int) parseCount (fields[0], "--click", 0, 16384);
    click.y = (int) parseCount (fields[1], "--click", 0, 16384);
    // The words may come in any order and be combined: "10,20,double,changes" gives two presses
    // and a wait. A trailing comma leaves an empty word, which is refused.
    for (size_t i = 2; i < fields.size(); ++i)
    {
        if (fields[i] == "right")
            click.button = EmbeddedEditor::Button::right;
        else if (fields[i] == "double")
            click.count = 2;
        else if (fields[i] == "changes")
            click.waitForChange = true;
        else if (fields[i] == "hover")
            click.hoverOnly = true;
        else
            throw Failure ("--click takes 'right', 'double', 'hover' or 'changes' after X,Y, not '" + fields[i] + "'");
    }
    return click;
}

// Zero is refused and 8 is the largest scale allowed, both for --scale and for --set-scale; option
// names the one at fault.
double parseScale (const std::string& text, const char* option)
{
    const double scale = parseNumber (text, option);
    if (scale <= 0.0 || scale > 8.0)
        throw Failure (std::string (option) + " must be above 0 and at most 8");
    return scale;
}

// A scale for the open editor, with the screenshot to write at it.
struct ScaleStep
{
    double scale = 1.0;
    // Empty when the step should only change the scale.
    std::string screenshot;
};

ScaleStep parseScaleStep (const std::string& text)
{
    // Only the first comma separates, so the path may contain others: "1.5,a,b.png" means scale
    // 1.5 and the file "a,b.png". Without a comma, substr takes the whole text as the scale.
    const auto comma = text.find (',');
    return { parseScale (text.substr (0, comma), "--set-scale"),
             comma != std::string::npos ? text.substr (comma + 1) : std::string {} };
}

// Longest wait for the editor to be drawn or sized, so a slow machine
// only takes longer and a broken editor still ends the run.
constexpr int waitLimitMs = 20000;

// Turns a wait that runs out into a Failure and otherwise prints how long it took. The optional
// picture is handed on to the editor's own wait as the state to differ from; what only labels the
// messages.
void waitUntilDrawn (EmbeddedEditor& editor, const std::string& what, const RgbImage* before = nullptr)
{
    const auto took = editor.waitUntilDrawn (waitLimitMs, before);
    if (! took)
        throw Failure (what + ": nothing new drawn within " + std::to_string (waitLimitMs / 1000) + " s");
    std::printf ("drawn after %d ms: %s\n", *took, what.c_str());
}

std::string sizeText (EmbeddedEditor::Size size)
{
    return std::to_string (size.first) + "x" + std::to_string (size.second);
}

// Captures the picture at the moment of the call, so callers wait for drawing first.
void writeScreenshot (const EmbeddedEditor& editor, const std::string& path)
{
    std::string error;
    if (! writePng (path, editor.screenshot(), &error))
        throw Failure (error);
    std::printf ("screenshot %s\n", path.c_str());
}

// Parses the options with values up front, so a bad click or scale is reported before the plug-in
// loads or a window opens. Each cycle then opens the editor, resizes it, steps through the scales,
// sends the clicks, waits for a size, runs the loop, reports and closes. Notes about a refused
// size or scale go to stderr and do not stop the run; waits that run out do.
int editorCommand (const Options& options)
{
    const auto* scaleText = options.get ("scale");
    const double scale = scaleText != nullptr ? parseScale (*scaleText, "--scale") : 1.0;
    double seconds = 1.0;
    if (const auto* text = options.get ("seconds"))
    {
        seconds = parseNumber (*text, "--seconds");
        if (seconds < 0.0 || seconds > 3600.0)
            throw Failure ("--seconds must be from 0 to 3600");
    }
    const auto* sizeOption = options.get ("size");
    // Without the option this holds an empty pair that is not used; later code tests the option
    // pointer, not the size.
    const auto size = sizeOption != nullptr ? parseSize (*sizeOption, "--size") : std::pair<uint32_t, uint32_t> {};
    const auto* waitSizeOption = options.get ("wait-size");
    const auto waitSize = waitSizeOption != nullptr ? parseSize (*waitSizeOption, "--wait-size") : std::pair<uint32_t, uint32_t> {};
    const auto* cyclesText = options.get ("cycles");
    const uint32_t cycles = cyclesText != nullptr ? parseCount (*cyclesText, "--cycles", 1, 1000) : 1;
    const auto* screenshotPath = options.get ("screenshot");
    std::vector<Click> clicks;
    for (const auto& text : options.list ("click"))
        clicks.push_back (parseClick (text));
    std::vector<ScaleStep> scaleSteps;
    for (const auto& text : options.list ("set-scale"))
        scaleSteps.push_back (parseScaleStep (text));
    // Whatever looks at the editor or clicks into it waits until it is there.
    const bool waitsForPictures = sizeOption != nullptr || ! scaleSteps.empty() || ! clicks.empty()
                                  || screenshotPath != nullptr;

    // The plug-in's own words on a failed step go with ours.
    HostOptions hostOptions;
    hostOptions.echoLogToStderr = true;
    hostOptions.refuseGuiResize = options.refuseResize;
    auto session = openPlugin (options, hostOptions);
    auto& instance = *session.instance;
    if (const auto* state = options.get ("state"))
        loadStateFile (instance, *state);
    applyParameterOptions (instance, options);
    // The baseline for the counts printed after each closed cycle: numbers that climb from cycle
    // to cycle show descriptors or timers the editor did not give back.
    std::printf ("before the editor: fds %zu, timers %zu\n", instance.getRegisteredFds().size(),
                 instance.getRegisteredTimers().size());

    // All cycles share one plug-in instance, and sizes, scale steps and clicks are repeated in
    // each of them.
    for (uint32_t cycle = 1; cycle <= cycles; ++cycle)
    {
        std::string error;
        const auto* display = options.get ("display");
        auto editor = EmbeddedEditor::open (instance, scale, display != nullptr ? *display : "", &error);
        if (editor == nullptr)
            throw Failure (error);
        // Taken before any resize, so the report at the end of the cycle can show the size the
        // editor opened with beside its present one.
        const auto reported = instance.guiGetSize().value_or (EmbeddedEditor::Size {});
        if (sizeOption != nullptr && ! editor->resize (size.first, size.second))
            std::fprintf (stderr, "corvex-host: the plug-in did not take the size %ux%u as given\n", size.first,
                          size.second);
        // Skipped when nothing depends on a picture, so a plain run or --cycles also works with an
        // editor that has not drawn anything yet.
        if (waitsForPictures)
            waitUntilDrawn (*editor, "the editor");

        for (const auto& step : scaleSteps)
        {
            if (! editor->setScale (step.scale))
                std::fprintf (stderr, "corvex-host: the plug-in ignored the scale %g\n", step.scale);
            char what[64];
            std::snprintf (what, sizeof (what), "the editor at scale %g", step.scale);
            // The new size and the screenshot below are only meaningful once the editor has drawn
            // at this scale.
            waitUntilDrawn (*editor, what);
            const auto now = instance.guiGetSize().value_or (EmbeddedEditor::Size {});
            std::printf ("set_scale %g: now %s, window %s, embedded %s\n", step.scale, sizeText (now).c_str(),
                         sizeText (editor->getWindowSize()).c_str(),
                         sizeText (editor->getEmbeddedSize().value_or (EmbeddedEditor::Size {})).c_str());
            // The path is the same in every cycle, so with --cycles the last one's picture
            // remains.
            if (! step.screenshot.empty())
                writeScreenshot (*editor, step.screenshot);
        }

        for (const auto& c : clicks)
        {
            // Must be taken before the click: afterwards the effect might already be in the
            // picture, and the wait for a difference would run out. Without "changes" the capture
            // is skipped.
            const auto before = c.waitForChange ? editor->screenshot() : RgbImage {};
            const auto what = std::string (c.hoverOnly ? "pointing at " : "the click at ") + std::to_string (c.x) + ","
                              + std::to_string (c.y);
            if (c.hoverOnly)
                editor->hover (c.x, c.y);
            else
                editor->click (c.x, c.y, c.button, c.count);
            // Clicks without "changes" are followed at once by the next one.
            if (c.waitForChange)
                waitUntilDrawn (*editor, what, &before);
        }
        // Comes after the clicks, so it can wait for a window size that a click brings about.
        if (waitSizeOption != nullptr && ! editor->waitForSize (waitSize, waitLimitMs))
            throw Failure ("the window did not become " + sizeText (waitSize) + " within "
                           + std::to_string (waitLimitMs / 1000) + " s");
        // Seconds to milliseconds: 0.25 becomes 250, and the limit of 3600 becomes 3600000, well
        // within an int.
        editor->run ((int) (seconds * 1000.0));

        const auto window = editor->getWindowSize();
        const auto embedded = editor->getEmbeddedSize().value_or (EmbeddedEditor::Size {});
        const auto now = instance.guiGetSize().value_or (EmbeddedEditor::Size {});
        std::printf ("editor %ux%u at scale %g, now %ux%u, window %ux%u, embedded %ux%u, fds %zu\n",
                     reported.first, reported.second, scale, now.first, now.second, window.first, window.second,
                     embedded.first, embedded.second, instance.getRegisteredFds().size());

        // Only the last cycle writes this picture, after the run, so it shows what the clicks and
        // the running loop have led to.
        if (cycle == cycles && screenshotPath != nullptr)
        {
            waitUntilDrawn (*editor, "the editor");
            writeScreenshot (*editor, *screenshotPath);
        }
        // The editor has to be gone, and the instance pumped once more, before the counts below
        // are taken; otherwise they would include what the open editor still uses.
        editor = nullptr;
        instance.pump (0);
        if (cycles > 1)
            std::printf ("cycle %u closed: resident %ld KiB, fds %zu, timers %zu\n", cycle, residentKilobytes(),
                         instance.getRegisteredFds().size(), instance.getRegisteredTimers().size());
    }
    reportViolations (instance);
    return 0;
}

} // namespace

// Runs one command and maps the outcome to the exit code: 0 for success or help, 1 for a failure
// thrown on the way, 2 for a missing or unknown command. Results go to stdout and errors to
// stderr, so output can be piped on its own.
int main (int argc, char** argv)
{
    try
    {
        const auto options = parseArguments (argc, argv);
        // Help takes precedence over a command given on the same line.
        if (options.help)
        {
            std::fputs (usage, stdout);
            return 0;
        }
        if (options.command == "list")
            return listCommand (options);
        if (options.command == "render")
            return renderCommand (options);
        if (options.command == "save-state")
            return saveStateCommand (options);
        if (options.command == "load-state")
            return loadStateCommand (options);
        if (options.command == "editor")
            return editorCommand (options);

        if (options.command.empty())
            std::fputs (usage, stderr);
        else
            std::fprintf (stderr, "corvex-host: unknown command '%s' (try --help)\n", options.command.c_str());
        return 2;
    }
    catch (const Failure& failure)
    {
        // This handler must stand before the one for std::exception, which is a base of Failure
        // and would otherwise catch it first and call it unexpected.
        std::fprintf (stderr, "corvex-host: %s\n", failure.what());
    }
    catch (const std::exception& e)
    {
        // Errors from the standard library, such as running out of memory, end up here.
        std::fprintf (stderr, "corvex-host: unexpected error: %s\n", e.what());
    }
    return 1;
}
