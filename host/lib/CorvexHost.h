#pragma once

// The bundled CLAP host: load a .clap, create and drive a plug-in, read and
// write WAV files, generate test signals, render offline.

#include "HostTypes.h"
#include "OfflineRender.h"
#include "PluginInstance.h"
#include "PluginLibrary.h"
#include "TestSignals.h"
#include "WavFile.h"
