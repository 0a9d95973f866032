// The page's worker: it loads the module (d88web, with fflate before it)
// and reads the files the page sends, one at a time, each through slices of
// its File, so that the page stays responsive and a large archive is never
// in memory whole. A file may also come as its name and bytes ({name,
// bytes}), which are read from the module's memory. Everything the module hands out goes to the page at
// once, with the number of the file it belongs to.
'use strict';

let current = -1;
let loaded = null;

function post(message, transfer) {
    self.postMessage(Object.assign({file: current}, message), transfer || []);
}

function load() {
    if (loaded === null) {
        loaded = d88web({
            d88webEmit(kind, first, second, number) {
                post({type: kind, first, second, number}, [first.buffer, second.buffer]);
            },
            d88webProgress(done, total) {
                post({type: 'progress', done, total});
            },
        });
    }
    return loaded;
}

// A NUL-terminated copy of the text in the module's memory, to be freed.
function cString(module, text) {
    const bytes = new TextEncoder().encode(text);
    const at = module._malloc(bytes.length + 1);
    module.HEAPU8.set(bytes, at);
    module.HEAPU8[at + bytes.length] = 0;
    return at;
}

self.onmessage = async (event) => {
    const files = event.data.files;
    let module;
    try {
        module = await load();
    } catch (error) {
        post({type: 'failed', message: 'the page cannot start its reader: ' + error});
        return;
    }
    module._d88webStart();
    for (let index = 0; index < files.length; ++index) {
        current = index;
        const file = files[index];
        const inMemory = !(file instanceof Blob);
        const size = inMemory ? file.bytes.length : file.size;
        post({type: 'begin', name: file.name, size});
        const name = cString(module, file.name);
        let bytes = 0;
        let stopped = false;
        try {
            if (inMemory) {
                bytes = module._malloc(Math.max(1, size));
                if (bytes === 0) {
                    throw new Error('out of memory');
                }
                module.HEAPU8.set(file.bytes, bytes);
                module._d88webReadBytes(name, bytes, size);
            } else {
                module.d88webFile = file;
                module._d88webReadFile(name, size);
            }
        } catch (error) {
            // The module stopped (out of memory, say): what it showed of the
            // file stands, and a new one reads the next files.
            post({type: 'failed', message: 'the page could not finish reading it: ' + error});
            stopped = true;
        }
        if (stopped) {
            loaded = null;
            module = await load();
            module._d88webStart();
        } else {
            module._free(bytes);
            module._free(name);
            module.d88webFile = null;
        }
        post({type: 'end'});
    }
    current = -1;
    module._d88webFinish();
    post({type: 'done'});
};
