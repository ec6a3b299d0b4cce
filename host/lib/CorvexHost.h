#pragma once

// The bundled CLAP host: load a .clap, create and drive a plug-in, read and
// write WAV files, generate test signals, render offline, show the editor
// embedded in a window of its own.

#include "EmbeddedEditor.h"
#include "HostTypes.h"
#include "OfflineRender.h"
#include "PluginInstance.h"
#include "PluginLibrary.h"
#include "PngFile.h"
#include "TestSignals.h"
#include "WavFile.h"
