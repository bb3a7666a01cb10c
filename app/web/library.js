// What SDL's audio needs of the runtime in a page, pulled in by a call from the entry point:
// the audio context resumed on the first tap, and calls into the mixer's callback.
mergeInto(LibraryManager.library, {
  tm_page_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  tm_page_runtime: function () {},
});
