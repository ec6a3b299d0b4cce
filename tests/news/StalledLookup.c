/* Preloaded into the probe: the name lookup of one test host name sleeps
   (as behind a name server that never answers) and then fails; every other
   name is looked up as usual. The marker file tells the test the lookup has
   begun. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <netdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*LookupFunction) (const char*, const char*, const struct addrinfo*, struct addrinfo**);

__attribute__ ((visibility ("default"))) int getaddrinfo (const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** result)
{
    if (node != NULL && strcmp (node, "stalled.news.test") == 0)
    {
        const char* marker = getenv ("CORVEX_STALL_MARKER");
        const char* seconds = getenv ("CORVEX_STALL_SECONDS");

        if (marker != NULL)
        {
            FILE* file = fopen (marker, "w");

            if (file != NULL)
                fclose (file);
        }

        sleep (seconds != NULL ? (unsigned) atoi (seconds) : 3u);
        return EAI_AGAIN;
    }

    LookupFunction next = (LookupFunction) dlsym (RTLD_NEXT, "getaddrinfo");
    return next (node, service, hints, result);
}
