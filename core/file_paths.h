// Where the program reads its data files and writes its settings and log: the folder it is
// started in when that holds the data files (the run folder), else the executable's folder or
// the installed data folder, with the settings and the log in the XDG folders.
#pragma once

#include <string>

enum DataSource { DataWorkFolder, DataExeFolder, DataInstalled, DataGiven, DataMissing };

struct FilePlaces {
    // Each folder is "" for the working folder: names are then used as given, as in a run folder.
    std::string dataDir;
    std::string configDir; // holds the settings file
    std::string stateDir;  // holds the log
    int dataSource = DataWorkFolder;
    // False when neither HOME nor the XDG variable names a folder: nothing is written then.
    bool configFound = true;
    bool stateFound = true;
    // False for a hosted run: the settings are read, never written.
    bool settingsWritable = true;
};

// What the places are found from; filled from the process by placeInputsFromProcess.
struct PlaceInputs {
    std::string workDir;
    std::string exePath;      // the executable's own path (/proc/self/exe)
    std::string dataOverride; // --data DIR ("" when not given)
    std::string xdgConfigHome, xdgStateHome, home;
};

// The data file whose presence marks a folder as holding the data files.
constexpr const char* DataMarkerFile = "font_256.bmp";
bool holdsDataFiles(const std::string& dir);
bool isFolder(const std::string& path);

FilePlaces findPlaces(const PlaceInputs& in);
PlaceInputs placeInputsFromProcess(const std::string& dataOverride);

// Creates the settings and log folders where they are not the working folder. Returns one
// line per folder that cannot be made or written ("" when all is well); the program then runs
// as in a read-only folder.
std::string preparePlaces(const FilePlaces& places);

// Where --help says files are read and written, for these places.
std::string describePlaces(const FilePlaces& places);

// A data file's name in the data folder (absolute names unchanged).
std::string dataPath(const FilePlaces& places, const char* name);
// A settings file's name in the settings folder ("" when there is none).
std::string settingsPath(const FilePlaces& places, const char* fileName);
// The log's file name (a log for another screen is named after that screen).
constexpr const char* mainLogName = "app.log";
// A log file's name in the log folder ("" when there is none).
std::string logPath(const FilePlaces& places, const char* fileName = mainLogName);
